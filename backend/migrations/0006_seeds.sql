-- Reference rows every installation starts with; existing rows are left as they are.

insert into public.system_configurations (key, value, description) values
  ('min_supported_version', '"0.1.0"', 'Oldest program version that may connect'),
  ('force_update_message', '""', 'Text shown when an update is required'),
  ('force_update_store_url', '""', 'Where the update is downloaded'),
  ('maintenance_mode', 'false', 'true while the service is under maintenance'),
  ('whats_new_release_notes', '[]', 'Release notes shown after an update')
on conflict (key) do nothing;

insert into public.legal_documents (id, title, version, content) values
  ('terms_of_service', 'Terms of Service', 1,
   '[{"title": "Use of the service", "body": "Trading involves risk. Strategies run on your own responsibility."}]'),
  ('privacy_policy', 'Privacy Policy', 1,
   '[{"title": "Data we keep", "body": "Your account, strategies and settings are stored to provide the service."}]'),
  ('risk_disclaimer', 'Risk Disclaimer', 1,
   '[{"title": "Risk", "body": "Past results do not guarantee future results. You may lose your capital."}]')
on conflict (id) do nothing;
