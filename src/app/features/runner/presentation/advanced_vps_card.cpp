/*
 * Builds the card once in the constructor and from then on redraws it from two sources: the
 * controller's state, through render(), and the newest session, through setSession(). Clicks and
 * edits do not change the view's choices directly; they call the controller, whose listener brings
 * the new state back to render(). The script box is rebuilt there from state and session with a
 * masked code. Copying is a separate asynchronous chain: for the single-strategy forms the typed
 * key is written first, then the broker is recorded, then a code is requested, and only its
 * arrival fills the clipboard. Callbacks in that chain hold a QPointer, since the card may be gone
 * when they run.
 */
#include "app/features/runner/presentation/advanced_vps_card.h"

#include <fmt/format.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/core/errors/exception_text.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/brokers/domain/broker_field_config.h"
#include "app/features/runner/application/invisible_deployment_controller.h"
#include "app/features/runner/domain/emergency_failover.h"
#include "app/features/runner/presentation/runner_deployment_texts.h"
#include "app/features/runner/presentation/runner_formatting.h"
#include "app/features/runner/presentation/runner_widgets_common.h"
#include "domain/core/enum_traits.h"
#include "domain/logging/app_log.h"

namespace zedevid {
namespace rdt = runner_deployment_texts;
using namespace runner_ui;

namespace {

// A numbered step: the number in a small circle, the title and subtitle, then the content.
QWidget* stepCard(const QString& number, const std::string& title, const std::string& subtitle, QWidget* content,
                  const AppThemeStyle& style, QWidget* parent) {
  auto* card = new QFrame(parent);
  // The dot in ".QFrame" matches that exact class only. QLabel derives from QFrame, so a plain
  // "QFrame" selector would draw this border around each label in the card as well.
  card->setStyleSheet(QStringLiteral(".QFrame{border:1px solid %1;border-radius:10px;}").arg(rgba(style.outline, 0.3)));
  auto* v = new QVBoxLayout(card);
  auto* row = new QHBoxLayout();
  auto* n = new QLabel(number, card);
  // The radius of 13 set below is half of 26, which turns the square label into a circle; change
  // the two together.
  n->setFixedSize(26, 26);
  n->setAlignment(Qt::AlignCenter);
  n->setStyleSheet(QStringLiteral("background:%1;border-radius:13px;").arg(rgba(style.primary, 0.2)));
  row->addWidget(n, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout();
  texts->addWidget(label(title, card));
  auto* sub = label(subtitle, card);
  sub->setStyleSheet(QStringLiteral("color:%1;").arg(rgba(style.textSecondary)));
  texts->addWidget(sub);
  row->addLayout(texts, 1);
  v->addLayout(row);
  // Adding the content to this layout also reparents it to the card, so the parent the caller gave
  // it is only temporary.
  v->addWidget(content);
  return card;
}

}  // namespace

// The order here is the order of the entries in the broker box. The list is a local static, so the
// returned reference stays valid for callers that keep it.
const std::vector<SupportedBroker>& AdvancedVpsCard::offeredBrokers() {
  static const std::vector<SupportedBroker> brokers{SupportedBroker::binance, SupportedBroker::bybit,
                                                    SupportedBroker::kraken,  SupportedBroker::interactiveBrokers,
                                                    SupportedBroker::igGroup, SupportedBroker::okx};
  return brokers;
}

// The order of the steps matters: the controller comes first because the handlers use it, then the
// widgets, and only then the listener, the saved credentials and the first drawing, because
// render() writes to widgets from both steps.
AdvancedVpsCard::AdvancedVpsCard(const RunnerScreenServices& services, const RunnerSession& session, QWidget* parent)
    : QWidget(parent), services_(services), session_(session) {
  setObjectName(QStringLiteral("advancedVpsCard"));
  const Language language = services_.context.language;
  const AppThemeStyle& style = styleOf(services_.context);
  static RunnerCredentialsStorage none(nullptr, nullptr);
  static AdvancedVpsCardControllers fallback(none);
  AdvancedVpsCardControllers& family = services_.installCards ? *services_.installCards : fallback;
  // The key is taken from the session as it is at construction. A later setSession() replaces
  // session_ but keeps this controller, even if the broker in the record has changed.
  controller_ = family.acquire({session.id, session.broker, session.brokerEnv});

  auto* v = new QVBoxLayout(this);
  v->setSpacing(12);
  auto* title = label(rdt::kAdvancedTitle.str(language), this, "advancedTitle");
  v->addWidget(title);
  v->addWidget(label(rdt::kAdvancedLine.str(language), this, "advancedLine"));
  v->addWidget(label(rdt::kAdvancedText.str(language), this, "advancedText"));

  // Step 1: the partner to order a server from.
  auto* step1 = new QWidget(this);
  auto* s1 = new QVBoxLayout(step1);
  auto* segments = new QHBoxLayout();
  hetzner_ = new QPushButton(buttonText(qs(rdt::kHetznerSegment.str(language))), step1);
  hetzner_->setObjectName(QStringLiteral("installProviderHetzner"));
  digitalOcean_ = new QPushButton(buttonText(qs(rdt::kDigitalOceanSegment.str(language))), step1);
  digitalOcean_->setObjectName(QStringLiteral("installProviderDigitalOcean"));
  for (QPushButton* b : {hetzner_, digitalOcean_}) {
    b->setCheckable(true);
    segments->addWidget(b);
  }
  s1->addLayout(segments);
  openPartner_ = new QPushButton(step1);
  openPartner_->setObjectName(QStringLiteral("openPartner"));
  s1->addWidget(openPartner_);
  // The handler only tells the controller. Which of the two buttons looks checked, and the text of
  // the partner button, follow in render().
  connect(hetzner_, &QPushButton::clicked, this, [this] { controller_->setCloudProvider(CloudProvider::hetzner); });
  connect(digitalOcean_, &QPushButton::clicked, this, [this] { controller_->setCloudProvider(CloudProvider::digitalOcean); });
  connect(openPartner_, &QPushButton::clicked, this, [this] { openPartner(); });
  v->addWidget(stepCard(QStringLiteral("1"), rdt::kStep1Title.str(language), rdt::kStep1Sub.str(language), step1, style, this));

  // Step 2: the install text.
  auto* step2 = new QWidget(this);
  auto* s2 = new QVBoxLayout(step2);
  auto* chips = new QHBoxLayout();
  // The position in this array is the tab number used throughout: 0 is the host daemon, 1 the
  // single-strategy script, 2 the compose file. render() and copyScript() compare against these
  // numbers, so a reordering has to reach them too.
  const Tr* tabNames[3] = {&rdt::kTabDaemon, &rdt::kTabSingle, &rdt::kTabCompose};
  for (int i = 0; i < 3; ++i) {
    tabs_[i] = new QPushButton(buttonText(qs(tabNames[i]->str(language))), step2);
    tabs_[i]->setObjectName(QStringLiteral("snippetTab%1").arg(i));
    tabs_[i]->setCheckable(true);
    connect(tabs_[i], &QPushButton::clicked, this, [this, i] { controller_->setSnippetTab(i); });
    chips->addWidget(tabs_[i]);
  }
  chips->addStretch(1);
  s2->addLayout(chips);

  brokerSection_ = new QWidget(step2);
  brokerSection_->setObjectName(QStringLiteral("brokerSection"));
  auto* bs = new QVBoxLayout(brokerSection_);
  bs->setContentsMargins(0, 0, 0, 0);
  brokerToggle_ = new QPushButton(qs("▸ " + rdt::kBrokerConfig.str(language)), brokerSection_);
  brokerToggle_->setObjectName(QStringLiteral("brokerSectionToggle"));
  bs->addWidget(brokerToggle_);
  bs->addWidget(label(rdt::kBrokerConfigSub.str(language), brokerSection_, "brokerSectionSubtitle"));
  brokerBody_ = new QWidget(brokerSection_);
  brokerBody_->setObjectName(QStringLiteral("brokerSectionBody"));
  auto* body = new QVBoxLayout(brokerBody_);
  auto* choices = new QHBoxLayout();
  brokerChoice_ = new QComboBox(brokerBody_);
  brokerChoice_->setObjectName(QStringLiteral("brokerChoice"));
  // The visible text is the display name, while the item data carries the enum name. The state
  // stores the latter, and render() finds the entry by it.
  for (SupportedBroker b : offeredBrokers()) brokerChoice_->addItem(qs(displayName(b)), qs(enumName(b)));
  environmentChoice_ = new QComboBox(brokerBody_);
  environmentChoice_->setObjectName(QStringLiteral("environmentChoice"));
  environmentChoice_->addItem(qs(rdt::kEnvDemo.str(language)), QStringLiteral("demo"));
  environmentChoice_->addItem(qs(rdt::kEnvReal.str(language)), QStringLiteral("real"));
  auto* brokerColumn = new QVBoxLayout();
  brokerColumn->addWidget(label(rdt::kBroker.str(language), brokerBody_));
  brokerColumn->addWidget(brokerChoice_);
  auto* envColumn = new QVBoxLayout();
  envColumn->addWidget(label(rdt::kEnvironment.str(language), brokerBody_));
  envColumn->addWidget(environmentChoice_);
  choices->addLayout(brokerColumn, 1);
  choices->addLayout(envColumn, 1);
  body->addLayout(choices);
  identifierLabel_ = label("", brokerBody_);
  identifier_ = new QLineEdit(brokerBody_);
  identifier_->setObjectName(QStringLiteral("brokerIdentifier"));
  secretLabel_ = label("", brokerBody_);
  secret_ = new QLineEdit(brokerBody_);
  secret_->setObjectName(QStringLiteral("brokerSecret"));
  extraLabel_ = label("", brokerBody_);
  extra_ = new QLineEdit(brokerBody_);
  extra_->setObjectName(QStringLiteral("brokerExtra"));
  // The list type is spelled out because labels and line edits are different pointer types, from
  // which a bare braced list could not deduce a common one.
  for (QWidget* w : std::initializer_list<QWidget*>{identifierLabel_, identifier_, secretLabel_, secret_, extraLabel_, extra_}) {
    body->addWidget(w);
  }
  // The wording depends on where credentials would be stored; without a credentials service it is
  // the text for memory.
  remember_ = new QCheckBox(qs(rememberBoxText(services_.credentials ? services_.credentials->storeKind() : CredentialStoreKind::memory,
                                               language)),
                            brokerBody_);
  remember_->setObjectName(QStringLiteral("rememberCredentials"));
  body->addWidget(remember_);
  bs->addWidget(brokerBody_);
  brokerBody_->setVisible(false);
  s2->addWidget(brokerSection_);
  connect(brokerToggle_, &QPushButton::clicked, this, [this, language] {
    // isVisible() also depends on the parents, but the toggle can be clicked only while its
    // section is shown, so here it tells whether the body itself is open.
    const bool open = !brokerBody_->isVisible();
    brokerBody_->setVisible(open);
    brokerToggle_->setText(qs((open ? "▾ " : "▸ ") + rdt::kBrokerConfig.str(language)));
  });
  // activated fires for a choice by the user and not for setCurrentIndex(), so render() can set
  // the box without calling back into the controller.
  connect(brokerChoice_, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
    const std::string chosen = toStd(brokerChoice_->itemData(index).toString());
    // activated also fires when the current entry is picked again. Returning here keeps what is
    // typed in the fields from being replaced.
    if (chosen == controller_->state().selectedBroker) return;
    setFields(controller_->onBrokerChanged(chosen));
  });
  connect(environmentChoice_, QOverload<int>::of(&QComboBox::activated), this,
          [this](int index) { controller_->setBrokerEnv(toStd(environmentChoice_->itemData(index).toString())); });
  // clicked, unlike toggled, stays silent when render() calls setChecked(), so drawing the state
  // does not store credentials again.
  connect(remember_, &QCheckBox::clicked, this, [this](bool on) { controller_->setRememberCredentials(fields(), on); });
  // textEdited reports typing but not setText(), so setFields() can fill the boxes without saving.
  // Each edit passes all three fields, not just the one that changed.
  for (QLineEdit* field : {identifier_, secret_, extra_}) {
    connect(field, &QLineEdit::textEdited, this, [this] { controller_->saveCredentials(fields()); });
  }

  script_ = new QPlainTextEdit(step2);
  script_->setObjectName(QStringLiteral("scriptBox"));
  script_->setReadOnly(true);
  script_->setMinimumHeight(160);
  script_->setStyleSheet(QStringLiteral("font-family:'%1';").arg(qs(styleOf(services_.context).monoFontFamily)));
  s2->addWidget(script_);
  copy_ = new QPushButton(step2);
  copy_->setObjectName(QStringLiteral("copyScript"));
  connect(copy_, &QPushButton::clicked, this, [this] { copyScript(); });
  s2->addWidget(copy_);
  v->addWidget(stepCard(QStringLiteral("2"), rdt::kStep2Title.str(language), rdt::kStep2Sub.str(language), step2, style, this));

  heartbeat_ = new QFrame(this);
  heartbeat_->setObjectName(QStringLiteral("heartbeatPanel"));
  auto* hb = new QVBoxLayout(heartbeat_);
  heartbeatTitle_ = label("", heartbeat_, "heartbeatTitle");
  heartbeatText_ = label("", heartbeat_, "heartbeatText");
  hb->addWidget(heartbeatTitle_);
  hb->addWidget(heartbeatText_);
  v->addWidget(heartbeat_);
  message_ = label("", this, "cardMessage");
  message_->setVisible(false);
  v->addWidget(message_);

  // From here on render() can run at a state change, which is why the widgets it writes to exist
  // by now. Listening before the credentials are loaded means that a state change during the load
  // would be drawn too.
  changes_ = controller_->listen([this](const AdvancedVpsCardState& state) { render(state); });
  // Saved credentials are a convenience: if reading them throws, the failure is logged and the
  // card opens with empty fields.
  try {
    const BrokerCredential stored = controller_->loadSavedCredentials();
    setFields(stored);
  } catch (const std::exception& e) {
    AppLog::e("Failed to load saved advanced VPS credentials", "AdvancedVpsCard", std::string(e.what()));
  }
  render(controller_->state());
  // session_ already holds this value; the call is needed to fill the heartbeat panel.
  setSession(session);
}

AdvancedVpsCard::~AdvancedVpsCard() {
  *alive_ = false;
  // The controller is shared and may outlive the card, while the listener holds a raw this.
  // Closing the subscription ends the calls before the widgets are destroyed.
  changes_.close();
}

// Returns the text as typed, spaces included; copyScript() trims its own copy before writing the
// key.
BrokerCredential AdvancedVpsCard::fields() const {
  return BrokerCredential{toStd(identifier_->text()), toStd(secret_->text()), toStd(extra_->text())};
}

void AdvancedVpsCard::setFields(const BrokerCredential& credential) {
  identifier_->setText(qs(credential.identifier));
  secret_->setText(qs(credential.secret));
  extra_->setText(qs(credential.extra));
}

void AdvancedVpsCard::layoutBrokerFields() {
  // A broker name that does not parse gets the labels of binance. Only the layout falls back: the
  // state and the install values keep the name as it is.
  const auto broker = tryParseSupportedBroker(controller_->state().selectedBroker).value_or(SupportedBroker::binance);
  const Language language = services_.context.language;
  const BrokerFieldConfig config = BrokerFieldConfig::configure(broker, language, languageCode(language));
  identifierLabel_->setText(qs(config.identifierLabel));
  identifier_->setPlaceholderText(qs(config.identifierHint));
  secretLabel_->setText(qs(config.passwordLabel));
  secret_->setPlaceholderText(qs(config.passwordHint));
  secret_->setEchoMode(QLineEdit::Password);
  // Hiding a box does not clear it, so fields() still returns the text of a hidden one until
  // setFields() replaces it.
  secretLabel_->setVisible(config.showPassword);
  secret_->setVisible(config.showPassword);
  extraLabel_->setText(qs(config.apiKeyLabel));
  extra_->setPlaceholderText(qs(config.apiKeyHint));
  extra_->setEchoMode(config.obscureApiKey ? QLineEdit::Password : QLineEdit::Normal);
  extraLabel_->setVisible(config.showApiKey);
  extra_->setVisible(config.showApiKey);
}

// The code is a parameter so that one builder serves both texts: render() passes the mask,
// copyScript() the real code. Broker and environment come from the choice on the card; strategy,
// user and host come from the session.
RunnerInstallValues AdvancedVpsCard::installValues(const std::string& code) const {
  const AdvancedVpsCardState& state = controller_->state();
  RunnerInstallValues values;
  values.enrolmentCode = code;
  // Without install settings these three values keep their defaults and the text is still built.
  if (services_.install) {
    values.backendUrl = services_.install->backendUrl;
    values.anonKey = services_.install->anonKey;
    values.runnerImage = services_.install->runnerImage;
  }
  values.strategyId = session_.strategyId;
  values.broker = state.selectedBroker;
  values.brokerEnv = state.brokerEnv;
  values.userId = session_.userId;
  values.hostId = session_.hostId;
  values.hostName = session_.hostName;
  return values;
}

// Draws the complete choice state and may run any number of times. The setters used here do not
// trigger the handlers connected in the constructor, so drawing never feeds back into the
// controller.
void AdvancedVpsCard::render(const AdvancedVpsCardState& state) {
  const Language language = services_.context.language;
  hetzner_->setChecked(state.selectedCloudProvider == CloudProvider::hetzner);
  digitalOcean_->setChecked(state.selectedCloudProvider == CloudProvider::digitalOcean);
  openPartner_->setText(buttonText(qs(rdt::kOpen.str(language) + std::string(cloudProviderDisplayName(state.selectedCloudProvider)) + " (" +
                                      localizedOfferBadge(state.selectedCloudProvider, language) + ")")));
  for (int i = 0; i < 3; ++i) tabs_[i]->setChecked(state.selectedSnippetTab == i);
  // The daemon tab has no broker of its own to choose, so the section is shown for tabs 1 and 2
  // only.
  brokerSection_->setVisible(state.selectedSnippetTab != 0);
  const int brokerIndex = brokerChoice_->findData(qs(state.selectedBroker));
  if (brokerIndex >= 0) {
    brokerChoice_->setCurrentIndex(brokerIndex);
  } else {
    // The state may name a broker outside offeredBrokers(). The box then shows no selection
    // instead of a wrong one, and the state is left alone.
    brokerChoice_->setCurrentIndex(-1);
  }
  environmentChoice_->setCurrentIndex(environmentChoice_->findData(qs(state.brokerEnv)));
  remember_->setChecked(state.rememberCredentials);
  layoutBrokerFields();
  const Tr& copyLabel = state.selectedSnippetTab == 0 ? rdt::kCopyDaemon : state.selectedSnippetTab == 1 ? rdt::kCopySingle : rdt::kCopyCompose;
  copy_->setText(buttonText(qs(copyLabel.str(language))));
  const QString text = qs(installSnippetForTab(state.selectedSnippetTab, installValues(kCodeMask)));
  // setPlainText() drops the selection and the scroll position. Skipping equal text keeps both
  // while state changes and session updates redraw the card.
  if (script_->toPlainText() != text) script_->setPlainText(text);
}

void AdvancedVpsCard::setSession(const RunnerSession& session) {
  session_ = session;
  const Language language = services_.context.language;
  const AppThemeStyle& style = styleOf(services_.context);
  // Without a clock the age of the heartbeat cannot be judged, so the runner counts as not
  // connected.
  const bool online = services_.now && session.isActuallyOnline(services_.now());
  heartbeat_->setProperty("online", online);
  heartbeat_->setStyleSheet(QStringLiteral("#heartbeatPanel{background:%1;border:1px solid %2;border-radius:10px;}")
                                .arg(rgba(online ? style.success : style.outline, 0.12), rgba(online ? style.success : style.outline, 0.45)));
  heartbeatTitle_->setText(online ? qs(rdt::kConnectedLatency.str(language) + std::to_string(session.latencyMs) + rdt::kMsUnit.str(language))
                                  : qs(rdt::kWaitingHeartbeat.str(language)));
  heartbeatText_->setText(qs((online ? rdt::kRunnerActive : rdt::kWaitingHint).str(language)));
  // The install text contains the strategy, user and host of session_, so it has to be rebuilt
  // although the controller's state did not change.
  render(controller_->state());
}

// This is the masked text, because render() is the one place that fills the box; a real code goes
// to the clipboard alone.
QString AdvancedVpsCard::shownScript() const { return script_->toPlainText(); }

// The message stays until the next one replaces it; nothing hides it again.
void AdvancedVpsCard::showMessage(const std::string& text) {
  message_->setText(qs(text));
  message_->setVisible(true);
}

// Tab 0 asks for a code at once. Tabs 1 and 2 pass through the key, the record and then the code,
// and a failure at any step ends the chain with a message. The copy button is disabled meanwhile,
// so each way out has to enable it again.
void AdvancedVpsCard::copyScript() {
  const Language language = services_.context.language;
  const int tab = controller_->state().selectedSnippetTab;
  // Checked before the button is disabled, so this early return leaves it usable.
  if (!services_.createEnrolment) return showMessage(rdt::kCodeFailed.str(language));
  copy_->setEnabled(false);
  QPointer<AdvancedVpsCard> guard(this);
  // The tab is the one at the time of the click: switching tabs while the code is under way
  // changes neither the form copied nor the message.
  auto copied = [guard, language, tab](Outcome<std::string> code) {
    if (!guard) return;
    guard->copy_->setEnabled(true);
    if (!code) return guard->showMessage(rdt::kCodeFailed.str(language) + getExceptionString(code.error(), language));
    // The text is built again from the fields as they are now, with the fresh code.
    QApplication::clipboard()->setText(qs(installSnippetForTab(tab, guard->installValues(code.value()))));
    const Tr& said = tab == 0 ? rdt::kCopiedDaemon : tab == 1 ? rdt::kCopiedSingle : rdt::kCopiedCompose;
    // The time shown is the backend's clock, or the device's if there is none, plus 60 minutes in
    // local time. A copy at 09:07 says 10:07, and one at 23:30 says 00:30 without naming the day.
    const DateTime until = (guard->services_.now ? guard->services_.now() : DateTime::now()).add(minutes(60)).toLocal();
    guard->showMessage(said.str(language) + rdt::kCodeValidUntil.str(language) + fmt::format("{:02}:{:02}.", until.hour(), until.minute()));
  };
  // The host daemon enrols for its host; the single-strategy forms for the record.
  const std::string host = session_.hostId ? sanitizeIdentifier(*session_.hostId, "") : std::string();
  // A missing host id, one that is empty after sanitizing, or a missing host service falls through
  // to the next line, which enrols for the session's record.
  if (tab == 0 && !host.empty() && services_.createHostEnrolment) return services_.createHostEnrolment(host, std::move(copied));
  if (tab == 0) return services_.createEnrolment(session_.id, std::move(copied));
  // The single-strategy runner reads its broker, mode and key from its record and the account: they
  // go there before any code.
  const AdvancedVpsCardState state = controller_->state();
  // Runs once the key is settled. The state is captured by value, so the broker and mode recorded
  // are those the key was written for, even if the user picks others during the write.
  auto enrol = [guard, language, state, copied]() {
    if (!guard) return;
    const RunnerSession& record = guard->session_;
    // The record uses "demo" and "live" where the environment box uses "demo" and "real", so the
    // choice is translated through the test for a demo environment.
    const std::string mode = isTestEnvironment(state.brokerEnv) ? "demo" : "live";
    // Environments are compared as test or not, never by spelling, and an empty one in the record
    // counts as demo. If broker and mode already agree, the record is not written again.
    const bool recorded = record.broker == state.selectedBroker &&
                          isTestEnvironment(record.brokerEnv.empty() ? "demo" : record.brokerEnv) == (mode == "demo");
    if (recorded || !guard->services_.recordBroker) return guard->services_.createEnrolment(record.id, copied);
    guard->services_.recordBroker(record.id, state.selectedBroker, mode, [guard, language, copied](std::exception_ptr error) {
      if (!guard) return;
      if (error) {
        guard->copy_->setEnabled(true);
        return guard->showMessage(rdt::kCodeFailed.str(language) + getExceptionString(error, language));
      }
      // The code is requested only after the record was written; both callbacks end in copied,
      // which enables the button.
      guard->services_.createEnrolment(guard->session_.id, copied);
    });
  };
  const BrokerCredential key = fields().trimmed();
  // With no key typed nothing is written, and whatever the account already holds stays as it is.
  if (key.empty()) return enrol();
  auto refused = [guard, language](const std::string& why) {
    if (!guard) return;
    guard->copy_->setEnabled(true);
    guard->showMessage(rdt::kKeyNotSaved.str(language) + why);
  };
  // A typed key that cannot be stored stops the copy instead of being dropped silently, since the
  // runner would look for it in the account.
  if (!services_.writeBrokerKey) return refused(getExceptionString(UnavailableException(), language));
  services_.writeBrokerKey(state.selectedBroker, state.brokerEnv, key, [guard, language, refused, enrol](AppExceptionPtr error) {
    if (!guard) return;
    if (error) return refused(getExceptionString(*error, language));
    enrol();
  });
}

void AdvancedVpsCard::openPartner() {
  const Language language = services_.context.language;
  const CloudProvider provider = controller_->state().selectedCloudProvider;
  const std::string url = defaultPartnerUrl(provider);
  bool opened = false;
  try {
    // Opening counts as failed when there is no opener, when it returns false and when it throws.
    // In each case the link goes to the clipboard and the message says so.
    opened = services_.openUrl && services_.openUrl(url);
  } catch (const std::exception& e) {
    AppLog::w("Failed to launch URL " + url + ": " + e.what(), "AdvancedVpsCard");
  }
  if (opened) return;
  QApplication::clipboard()->setText(qs(url));
  showMessage(rdt::kLinkCopiedA.str(language) + std::string(cloudProviderDisplayName(provider)) + rdt::kLinkCopiedB.str(language));
}

}  // namespace zedevid
