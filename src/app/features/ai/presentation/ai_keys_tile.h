#pragma once

// The settings row of the user's own AI provider keys and the key dialog: choose a provider, see its
// stored key masked, replace it (after the provider's format check) or remove it. The dialog says
// where the key is kept and where it travels. A typed key stays masked in its input and is never put
// back into any text of the screen.

#include <optional>

#include "app/core/widgets/screen.h"
#include "domain/models/ai/ai_provider.h"
#include "domain/core/subscription.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zedevid {

class ModalOverlay;
class UserAiKeys;

class AiKeyDialog : public QWidget {
 public:
  // `preselect`: the provider shown first; else the active provider.
  AiKeyDialog(UserAiKeys& keys, const ScreenContext& context, QWidget* parent,
              std::optional<AiProviderType> preselect = std::nullopt);

 private:
  void render();

  UserAiKeys& keys_;
  Language language_;
  QComboBox* provider_;
  QLabel* stored_;
  QLabel* link_;
  QLineEdit* input_;
  QPushButton* save_;
  QPushButton* remove_;
  QLabel* outcome_;
  QCheckBox* mirror_;
};

ModalOverlay* showAiKeyDialog(QWidget* host, UserAiKeys& keys, const ScreenContext& context,
                              std::optional<AiProviderType> preselect = std::nullopt);

class AiKeysTile : public Screen {
 public:
  AiKeysTile(UserAiKeys& keys, QWidget* parent = nullptr);
  void applyContext(const ScreenContext& context) override;

 private:
  void render();

  UserAiKeys& keys_;
  ScreenContext context_;
  Subscription subscription_;
  QPushButton* button_;
};

}  // namespace zedevid
