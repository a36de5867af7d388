/*
 * Lets the user set up and launch a cloud deployment for one session and follow its steps. The
 * choices live in the deployment controller under the session's id: a click writes to it, and its
 * change notice brings the new state back to render(), which redraws the controls. The token and
 * broker credential are different: they stay in the line edits, filled by loadSavedCredentials()
 * and read by launch(). Both the launch button and the stepper's retry end in launch(). Without a
 * deployment controller the card is disabled.
 */
#include "app/features/runner/presentation/invisible_cloud_deploy_card.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/core/widgets/qt_text.h"
#include "app/features/brokers/domain/broker_field_config.h"
#include "app/features/runner/data/runner_credentials_storage.h"
#include "app/features/runner/presentation/cloud_provisioning_stepper.h"
#include "app/features/runner/presentation/runner_deployment_texts.h"
#include "app/features/runner/presentation/runner_formatting.h"
#include "app/features/runner/presentation/runner_widgets_common.h"
#include "domain/core/enum_traits.h"
#include "domain/logging/app_log.h"
#include "domain/models/broker/supported_broker.h"

namespace zedevid {
namespace rdt = runner_deployment_texts;
using namespace runner_ui;

namespace {

// The brokers offered in the choice box. Their enumName is stored as item data, and render() finds
// the selected broker by that string, so a broker left out here cannot be shown as selected.
const std::vector<SupportedBroker>& cloudBrokers() {
  static const std::vector<SupportedBroker> brokers{SupportedBroker::binance, SupportedBroker::bybit, SupportedBroker::kraken,
                                                    SupportedBroker::interactiveBrokers, SupportedBroker::igGroup};
  return brokers;
}

}  // namespace

// Builds all widgets first and connects to the deployment controller last, since a change notice
// calls render(), which touches nearly every widget made here.
InvisibleCloudDeployCard::InvisibleCloudDeployCard(const RunnerScreenServices& services, const RunnerSession& session,
                                                   std::function<void()> deployed, std::function<void()> useExistingServer,
                                                   QWidget* parent)
    : QWidget(parent),
      services_(services),
      session_(session),
      deployed_(std::move(deployed)),
      useExistingServer_(std::move(useExistingServer)) {
  setObjectName(QStringLiteral("cloudDeployCard"));
  const Language language = services_.context.language;
  const AppThemeStyle& style = styleOf(services_.context);
  auto* v = new QVBoxLayout(this);
  v->setSpacing(12);

  auto* banner = tintedBox(style.primary, this);
  auto* b = new QVBoxLayout(banner);
  offerBadge_ = label("", banner, "offerBadge");
  offerDescription_ = label("", banner, "offerDescription");
  claim_ = new QPushButton(buttonText(qs(rdt::kClaimCredits.str(language))), banner);
  claim_->setObjectName(QStringLiteral("claimCredits"));
  b->addWidget(offerBadge_);
  b->addWidget(offerDescription_);
  b->addWidget(claim_);
  v->addWidget(banner);
  connect(claim_, &QPushButton::clicked, this, [this] {
    if (services_.openUrl && services_.deployments) {
      // The provider is looked up at the click, so the link follows the tile chosen by then, not
      // the one chosen when the card was built.
      services_.openUrl(defaultPartnerUrl(services_.deployments->state(session_.id).selectedProvider));
    }
  });

  v->addWidget(label(rdt::kSelectCloudHost.str(language), this, "selectCloudHost"));
  auto* tiles = new QHBoxLayout();
  const std::string titles[3] = {"DigitalOcean", "Hetzner Cloud", rdt::kCustomVpsTitle.str(language)};
  const std::string descs[3] = {rdt::kDigitalOceanOffers.str(language), rdt::kHetznerOffers.str(language), rdt::kCustomVpsDesc.str(language)};
  const char* names[3] = {"tileDigitalOcean", "tileHetzner", "tileCustom"};
  for (int i = 0; i < 3; ++i) {
    // The texts wrap inside the tile: a button's own text would set the row's width, which the
    // Russian descriptions push past the dialog's.
    tiles_[i] = new QPushButton(this);
    tiles_[i]->setObjectName(QString::fromLatin1(names[i]));
    // Only the two provider tiles can be checked. The third selects nothing in the state; it just
    // calls useExistingServer_.
    tiles_[i]->setCheckable(i < 2);
    tiles_[i]->setMinimumHeight(64);
    // Ignored drops the width hint, so with equal stretch the three tiles get the same width
    // whatever their texts are.
    tiles_[i]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* inside = new QVBoxLayout(tiles_[i]);
    inside->setContentsMargins(8, 8, 8, 8);
    inside->setSpacing(2);
    for (const std::string& line : {titles[i], descs[i]}) {
      // The loop variable is a copy of the text, so title and description are told apart by
      // comparing strings, not by position.
      auto* text = label(line, tiles_[i], line == titles[i] ? "tileTitle" : "tileText");
      text->setAlignment(Qt::AlignCenter);
      // Lets presses on the text through to the button underneath; otherwise the labels would
      // cover much of its clickable area.
      text->setAttribute(Qt::WA_TransparentForMouseEvents);
      QFont font = text->font();
      font.setBold(line == titles[i]);
      text->setFont(font);
      inside->addWidget(text);
    }
    // One stretch above and one below keep the two lines vertically centred when the tile is
    // taller than they are.
    inside->insertStretch(0, 1);
    inside->addStretch(1);
    // The button has no text of its own, so a screen reader would find no name for it without
    // this.
    tiles_[i]->setAccessibleName(qs(titles[i]));
    tiles->addWidget(tiles_[i], 1);
  }
  v->addLayout(tiles);
  connect(tiles_[0], &QPushButton::clicked, this, [this] { chooseProvider(CloudProvider::digitalOcean); });
  connect(tiles_[1], &QPushButton::clicked, this, [this] { chooseProvider(CloudProvider::hetzner); });
  connect(tiles_[2], &QPushButton::clicked, this, [this] {
    if (useExistingServer_) useExistingServer_();
  });

  auto* regionRow = new QHBoxLayout();
  regionRow->addWidget(label(rdt::kDomiciliation.str(language), this), 1);
  auto* compliant = label(rdt::kBrokerCompliant.str(language), this, "brokerCompliant", false);
  compliant->setStyleSheet(QStringLiteral("color:%1;").arg(rgba(style.success)));
  regionRow->addWidget(compliant);
  v->addLayout(regionRow);
  v->addWidget(label(rdt::kDomiciliationNote.str(language), this));
  region_ = new QComboBox(this);
  region_->setObjectName(QStringLiteral("regionChoice"));
  v->addWidget(region_);
  // activated fires only for a user's choice, not for setCurrentIndex(). That lets render() refill
  // and reselect the box without writing back to the controller; currentIndexChanged would start a
  // loop. The broker and environment boxes rely on the same.
  connect(region_, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
    if (!services_.deployments) return;
    const auto& regions = cloudRegions(services_.deployments->state(session_.id).selectedProvider);
    // The index fits this list because render() fills the box from cloudRegions() in the same
    // order. The bounds check also covers -1, meaning no item.
    if (index >= 0 && static_cast<std::size_t>(index) < regions.size()) services_.deployments->setRegion(session_.id, regions[index]);
  });

  progress_ = new QWidget(this);
  progress_->setObjectName(QStringLiteral("deployProgress"));
  auto* p = new QVBoxLayout(progress_);
  p->setContentsMargins(0, 0, 0, 0);
  p->addWidget(label(rdt::kDeployInProgress.str(language), progress_));
  // Retry goes through launch() as well. The form is hidden by then, but its line edits keep their
  // text, so the same token and credential are used again.
  stepper_ = new CloudProvisioningStepper(services_.context, [this] { launch(); }, progress_);
  p->addWidget(stepper_);
  v->addWidget(progress_);

  form_ = new QWidget(this);
  form_->setObjectName(QStringLiteral("deployForm"));
  auto* f = new QVBoxLayout(form_);
  f->setContentsMargins(0, 0, 0, 0);
  tokenHeading_ = label("", form_, "tokenHeading");
  f->addWidget(tokenHeading_);
  f->addWidget(label(rdt::kGenerateToken.str(language), form_));
  token_ = new QLineEdit(form_);
  token_->setObjectName(QStringLiteral("cloudToken"));
  token_->setEchoMode(QLineEdit::Password);
  token_->setPlaceholderText(qs(rdt::kTokenHint.str(language)));
  f->addWidget(token_);
  f->addWidget(label(rdt::kBrokerConfig.str(language), form_));
  f->addWidget(label(rdt::kBrokerConfigSub.str(language), form_));
  auto* choices = new QHBoxLayout();
  broker_ = new QComboBox(form_);
  broker_->setObjectName(QStringLiteral("cloudBrokerChoice"));
  // The shown text is the display name; the item data is what goes into the deployment state.
  for (SupportedBroker br : cloudBrokers()) broker_->addItem(qs(displayName(br)), qs(enumName(br)));
  environment_ = new QComboBox(form_);
  environment_->setObjectName(QStringLiteral("cloudEnvironmentChoice"));
  environment_->addItem(qs(rdt::kEnvDemo.str(language)), QStringLiteral("demo"));
  environment_->addItem(qs(rdt::kEnvReal.str(language)), QStringLiteral("real"));
  choices->addWidget(broker_, 1);
  choices->addWidget(environment_, 1);
  f->addLayout(choices);
  identifier_ = new QLineEdit(form_);
  identifier_->setObjectName(QStringLiteral("cloudBrokerIdentifier"));
  secret_ = new QLineEdit(form_);
  secret_->setObjectName(QStringLiteral("cloudBrokerSecret"));
  secret_->setEchoMode(QLineEdit::Password);
  extra_ = new QLineEdit(form_);
  extra_->setObjectName(QStringLiteral("cloudBrokerExtra"));
  for (QLineEdit* e : {identifier_, secret_, extra_}) f->addWidget(e);
  // The wording depends on where credentials are kept; with no storage it is that of the memory
  // kind.
  remember_ = new QCheckBox(
      qs(rememberBoxText(services_.credentials ? services_.credentials->storeKind() : CredentialStoreKind::memory, language)), form_);
  remember_->setObjectName(QStringLiteral("cloudRemember"));
  f->addWidget(remember_);
  error_ = label("", form_, "deployError");
  error_->setStyleSheet(QStringLiteral("color:%1;").arg(rgba(style.error)));
  f->addWidget(error_);
  launch_ = new QPushButton(buttonText(qs(rdt::kLaunch.str(language))), form_);
  launch_->setObjectName(QStringLiteral("launchDeployment"));
  f->addWidget(launch_);
  v->addWidget(form_);
  connect(launch_, &QPushButton::clicked, this, [this] { launch(); });
  connect(broker_, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
    if (!services_.deployments) return;
    // Set before loading, because loadSavedCredentials() looks up the credential by the broker in
    // the state.
    services_.deployments->setBroker(session_.id, toStd(broker_->itemData(index).toString()));
    loadSavedCredentials();
  });
  connect(environment_, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
    if (services_.deployments) services_.deployments->setBrokerEnv(session_.id, toStd(environment_->itemData(index).toString()));
  });
  // clicked, unlike toggled, stays silent when render() calls setChecked(), so only the user's own
  // click is written to the state.
  connect(remember_, &QCheckBox::clicked, this, [this](bool on) {
    if (services_.deployments) services_.deployments->setRememberCredentials(session_.id, on);
  });

  if (services_.deployments) {
    QPointer<InvisibleCloudDeployCard> guard(this);
    // Notices come for every session, so others are filtered out by id. The guard turns null when
    // the card is destroyed, and a late notice is then ignored.
    changes_ = services_.deployments->listen([guard](const std::string& sessionId, const InvisibleDeployState& state) {
      if (guard && sessionId == guard->session_.id) guard->render(state);
    });
    // Comes before the state is read, so that the first render() has steps to show.
    services_.deployments->initStepsIfNeeded(session_.id, language);
    const InvisibleDeployState current = services_.deployments->state(session_.id);
    // A running deployment keeps the broker and environment it was started with. Otherwise the
    // session's own are taken; a session with both empty gets "binance" and "demo".
    if (!current.isDeploying) {
      services_.deployments->setBroker(session_.id, session_.broker.empty() ? "binance" : session_.broker);
      services_.deployments->setBrokerEnv(session_.id, session_.brokerEnv.empty() ? "demo" : session_.brokerEnv);
    }
    loadSavedCredentials();
    // Reads the state afresh, since the calls above may have changed it, and draws it even if none
    // of them sent a notice.
    render(services_.deployments->state(session_.id));
  } else {
    setEnabled(false);
  }
}

InvisibleCloudDeployCard::~InvisibleCloudDeployCard() = default;

// Returns the texts exactly as typed, without trimming.
BrokerCredential InvisibleCloudDeployCard::fields() const {
  return BrokerCredential{toStd(identifier_->text()), toStd(secret_->text()), toStd(extra_->text())};
}

// Fills the form from the credential storage for the provider, broker and environment now in the
// state. The constructor and the provider and broker choices call it after setting those.
void InvisibleCloudDeployCard::loadSavedCredentials() {
  if (!services_.deployments || !services_.credentials) return;
  const InvisibleDeployState state = services_.deployments->state(session_.id);
  // A storage failure is logged and goes no further, so the card still opens and the fields can be
  // filled by hand.
  try {
    services_.deployments->setRememberCredentials(session_.id, services_.credentials->shouldRemember());
    if (const auto token = services_.credentials->getCloudToken(state.selectedProvider); token && !token->empty()) {
      token_->setText(qs(*token));
    }
    if (const auto stored = services_.credentials->getBrokerCredentials(state.selectedBroker, state.brokerEnv)) {
      if (!stored->identifier.empty()) identifier_->setText(qs(stored->identifier));
      if (!stored->secret.empty()) secret_->setText(qs(stored->secret));
      if (!stored->extra.empty()) extra_->setText(qs(stored->extra));
    }
  } catch (const std::exception& e) {
    AppLog::e("Failed to initialize cloud deploy credentials", "InvisibleCloudDeployCard", std::string(e.what()));
  }
}

void InvisibleCloudDeployCard::chooseProvider(CloudProvider provider) {
  if (!services_.deployments) return;
  // The provider must be set first: the saved cloud token is looked up by the provider in the
  // state.
  services_.deployments->setProvider(session_.id, provider, services_.context.language);
  loadSavedCredentials();
}

// Starts the deployment with the choices in the state and the texts in the form. It works on one
// copy of the state, so the credential is saved for the same broker and environment that were
// checked at the start.
void InvisibleCloudDeployCard::launch() {
  if (!services_.deployments) return;
  const InvisibleDeployState state = services_.deployments->state(session_.id);
  // A second launch for the same session is ignored while one is running.
  if (state.isDeploying) return;
  // The device copy (the safety net's) only when remembered; the backend copy, which the runner
  // reads, is the deployment's first write. Neither ever reaches the server's start-up data.
  if (state.rememberCredentials && services_.credentials && !toStd(token_->text()).empty()) {
    services_.credentials->setShouldRemember(true);
    // Saved under the same broker and environment that loadSavedCredentials() asks for, so it
    // comes back when that pair is selected again.
    if (!fields().empty()) services_.credentials->saveBrokerCredentials(fields(), state.selectedBroker, state.brokerEnv);
  }
  // The deployment can outlast the card. The callback then finds guard null and leaves deployed_
  // alone; it also stays quiet when ok is false.
  QPointer<InvisibleCloudDeployCard> guard(this);
  // services_.userId decides whenever it is set; the session's userId serves only when it is not.
  services_.deployments->startDeployment(session_, services_.userId ? services_.userId().value_or("") : session_.userId,
                                         toStd(token_->text()), fields(), services_.context.language, [guard](bool ok) {
                                           if (ok && guard && guard->deployed_) guard->deployed_();
                                         });
}

// Redraws the card from one state. It must not cause writes to the controller, which is why the
// controls it sets are connected to signals that only the user triggers.
void InvisibleCloudDeployCard::render(const InvisibleDeployState& state) {
  const Language language = services_.context.language;
  offerBadge_->setText(qs(localizedOfferBadge(state.selectedProvider, language)));
  offerDescription_->setText(qs(localizedOfferDescription(state.selectedProvider, language)));
  // The check marks follow the state, not the click that toggled the button.
  tiles_[0]->setChecked(state.selectedProvider == CloudProvider::digitalOcean);
  tiles_[1]->setChecked(state.selectedProvider == CloudProvider::hetzner);
  for (QPushButton* tile : tiles_) tile->setEnabled(!state.isDeploying);
  const auto& regions = cloudRegions(state.selectedProvider);
  // Rebuilt each time because the regions depend on the provider. If the selected region is not in
  // the list, index 0 stays selected; if it is the third entry, selected becomes 2.
  region_->clear();
  int selected = 0;
  for (std::size_t i = 0; i < regions.size(); ++i) {
    const CloudRegion& r = regions[i];
    region_->addItem(qs(r.flag + " " + r.area + " (" + r.city + ")  " + r.latencyHint), qs(r.id));
    if (r == state.selectedRegion) selected = static_cast<int>(i);
  }
  region_->setCurrentIndex(selected);
  region_->setEnabled(!state.isDeploying);
  // Progress and form exclude each other. Started means running, or at least one step no longer
  // pending. With steps done, failed, pending and isDeploying false it is still true, so the steps
  // and their retry stay in view; with all steps pending and nothing running, the form shows.
  bool started = state.isDeploying;
  for (const ProvisioningStepItem& step : state.steps) started = started || step.state != ProvisioningStepState::pending;
  progress_->setVisible(started);
  form_->setVisible(!started);
  stepper_->setSteps(state.steps);
  tokenHeading_->setText(qs(rdt::kApiAccessToken.str(language) + std::string(cloudProviderDisplayName(state.selectedProvider))));
  // findData() returns -1 for a name the box does not hold, and setCurrentIndex(-1) then leaves it
  // with no selection.
  const int brokerIndex = broker_->findData(qs(state.selectedBroker));
  broker_->setCurrentIndex(brokerIndex);
  environment_->setCurrentIndex(environment_->findData(qs(state.brokerEnv)));
  remember_->setChecked(state.rememberCredentials);
  error_->setVisible(state.errorMessage.has_value());
  error_->setText(qs(state.errorMessage.value_or("")));
  launch_->setEnabled(!state.isDeploying);
  // An unknown broker name falls back to binance only for the field labels below; the state keeps
  // its own value.
  const auto broker = tryParseSupportedBroker(state.selectedBroker).value_or(SupportedBroker::binance);
  const BrokerFieldConfig config = BrokerFieldConfig::configure(broker, language, languageCode(language));
  identifier_->setPlaceholderText(qs(config.identifierLabel));
  secret_->setPlaceholderText(qs(config.passwordLabel));
  // Which of these two fields appear depends on the broker, while the identifier is shown for all
  // of them.
  secret_->setVisible(config.showPassword);
  extra_->setPlaceholderText(qs(config.apiKeyLabel));
  extra_->setVisible(config.showApiKey);
}

}  // namespace zedevid
