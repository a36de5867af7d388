/*
 * Shows the dialog that links one broker account, with its setup guide and the risk disclosure for
 * live trading. The form builds its inputs from BrokerFieldConfig, checks them and hands the
 * values to the controller; in live mode the disclosure must be accepted first. Outcomes return
 * through the controller's change notifications, which either show an error in the form or close
 * it with a message. Each of the three layers is a ModalOverlay on the same host, and the callers
 * get their answer when the layer closes. Because answers can arrive late, callbacks hold guarded
 * pointers or shared state.
 */
#include "app/features/brokers/presentation/broker_connection_form.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

#include "app/core/errors/exception_text.h"
#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/modal_overlay.h"
#include "app/core/widgets/qt_text.h"
#include "app/core/widgets/role_widgets.h"
#include "app/features/brokers/presentation/brokers_texts.h"

namespace zedevid {
namespace {

namespace bt = brokers_texts;

// The colour's own alpha is dropped and replaced by the opacity, from 0 to 1, so one theme colour
// can serve as a solid border and as a faint fill.
QString brokerRgba(Argb argb, double opacity) {
  const QColor c = toQColor(argb);
  return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(opacity);
}

// A context without a style falls back to the built-in one, so the helpers below need no null
// test.
const AppThemeStyle& brokerStyleOf(const ScreenContext& context) {
  return context.style != nullptr ? *context.style : obsidianHybridStyle();
}

// The rules reach the panel's descendants as well: "notice" is the object name set by
// brokerNotice(), and the "selected" property is the one setDemo() switches. Renaming either side
// alone makes the look disappear without an error.
void brokerStylePanel(QFrame* panel, const AppThemeStyle& s) {
  // Opaque, whatever lies under the layer.
  panel->setAttribute(Qt::WA_StyledBackground, true);
  // The palette carries the same surface colour as the style sheet, for painting that goes by the
  // palette rather than by the rules below.
  QPalette palette = panel->palette();
  palette.setColor(QPalette::Window, toQColor(s.surface));
  panel->setPalette(palette);
  panel->setStyleSheet(QStringLiteral("QFrame#modalPanel { background: %1; border: 1px solid %2; border-radius: 16px; }"
                                      "QFrame#notice { background: %3; border: 1px solid %4; border-radius: 10px; }"
                                      "QPushButton[selected=\"true\"] { border: 2px solid %5; background: %6; }")
                           .arg(brokerRgba(s.surface, 1.0), brokerRgba(s.outlineVariant, 0.40), brokerRgba(s.warning, 0.10),
                                brokerRgba(s.warning, 0.45), brokerRgba(s.primary, 1.0), brokerRgba(s.primary, 0.18)));
}

// The name goes to the body label, and the heading gets it with "Title" added: "guideSafety" gives
// "guideSafetyTitle". The frame itself is called "notice", which is what the panel's style sheet
// matches. Everything made here belongs to the parent through Qt's ownership.
QFrame* brokerNotice(const Tr& title, const Tr& text, const char* name, Language l, QWidget* parent) {
  auto* box = new QFrame(parent);
  box->setObjectName(QStringLiteral("notice"));
  auto* column = new QVBoxLayout(box);
  auto* head = roleLabel(TextStyle::warningText, (std::string(name) + "Title").c_str(), box);
  head->setText(QStringLiteral("⚠ ") + qs(title.in(l)));
  auto* body = roleLabel(TextStyle::bodySmall, name, box);
  body->setText(qs(text.in(l)));
  column->addWidget(head);
  column->addWidget(body);
  return box;
}

// Button texts show "&" as written instead of taking it for a shortcut mark.
QString buttonText(const std::string& text) { return qs(text).replace(QStringLiteral("&"), QStringLiteral("&&")); }
QString buttonText(std::string_view text) { return buttonText(std::string(text)); }

// Russian puts the label inside the sentence, so it cannot be made by appending an ending as in
// the other languages.
QString brokerRequiredText(const QString& label, Language l) {
  if (l == Language::ru) return QStringLiteral("Поле «") + label + QStringLiteral("» обязательно для заполнения");
  return label + qs(bt::kRequired.in(l));
}

}  // namespace

// Builds the whole form once and then brings it to its starting state. The configuration reads the
// language code from deps_ and not from the parameter, which has been moved from by then; this
// relies on deps_ being declared before config_ in the class, since members are initialised in
// declaration order.
BrokerConnectionForm::BrokerConnectionForm(SupportedBroker broker, bool startsInDemo, BrokerFormDeps deps,
                                           ScreenContext context, QWidget* overlayHost, QWidget* parent)
    : QWidget(parent),
      broker_(broker),
      deps_(std::move(deps)),
      context_(context),
      overlayHost_(overlayHost),
      config_(BrokerFieldConfig::configure(broker, context.language, deps_.systemLanguageCode)),
      isDemo_(startsInDemo) {
  setObjectName(QStringLiteral("brokerConnectionForm"));
  const Language l = context_.language;
  auto* column = new QVBoxLayout(this);
  column->setSpacing(10);

  auto* header = new QHBoxLayout();
  auto* titles = new QVBoxLayout();
  auto* title = roleLabel(TextStyle::titleLarge, "brokerFormTitle", this);
  // The same prefix is used in each language, followed by the broker's name.
  title->setText(qs(bt::kLink.in(l)) + qs(config_.brokerName));
  auto* subtitle = roleLabel(TextStyle::bodySmall, "brokerFormSubtitle", this);
  subtitle->setText(qs(bt::kSubtitle.in(l)));
  titles->addWidget(title);
  titles->addWidget(subtitle);
  header->addLayout(titles, 1);
  auto* close = linkButton("closeConnection", this);
  close->setText(QStringLiteral("✕"));
  header->addWidget(close, 0, Qt::AlignTop);
  column->addLayout(header);

  auto* modes = new QHBoxLayout();
  demoButton_ = new QPushButton(qs(bt::kModeDemo.in(l)), this);
  demoButton_->setObjectName(QStringLiteral("modeDemo"));
  liveButton_ = new QPushButton(qs(bt::kModeLive.in(l)), this);
  liveButton_->setObjectName(QStringLiteral("modeLive"));
  modes->addWidget(demoButton_);
  modes->addWidget(liveButton_);
  column->addLayout(modes);

  column->addWidget(brokerNotice(bt::kSecurityTitle, bt::kSecurityText, "securityBanner", l, this));

  // One link a row: side by side, the French and Russian labels were wider than the dialog, which then scrolled
  // sideways and hid the secret's toggle and the connect button.
  auto* help = new QVBoxLayout();
  help->setSpacing(2);
  auto* guide = linkButton("brokerGuideButton", this);
  guide->setText(buttonText(bt::kGuide.in(l)));
  auto* helpLink = linkButton("brokerHelpLink", this);
  // Captions may contain an ampersand, as in "Get API Keys & Documentation"; without the doubling,
  // the button would swallow it and underline the next character.
  helpLink->setText(buttonText(config_.helpLinkLabel));
  help->addWidget(guide, 0, Qt::AlignLeft);
  help->addWidget(helpLink, 0, Qt::AlignLeft);
  column->addLayout(help);

  // Only this broker has a second guide inside the form itself, besides the one that the guide
  // button opens for each broker.
  if (broker_ == SupportedBroker::interactiveBrokers) {
    // The gateway guide, open at first; its header folds it.
    auto* guideBox = new QFrame(this);
    guideBox->setObjectName(QStringLiteral("ibSetupInstructions"));
    guideBox->setFrameShape(QFrame::StyledPanel);
    auto* guideColumn = new QVBoxLayout(guideBox);
    auto* toggle = linkButton("ibInstructionsToggle", guideBox);
    auto* steps = new QWidget(guideBox);
    steps->setObjectName(QStringLiteral("ibInstructionSteps"));
    auto* stepColumn = new QVBoxLayout(steps);
    stepColumn->setContentsMargins(0, 0, 0, 0);
    static constexpr std::pair<Tr, Tr> kIbSteps[] = {
        {{"Select Environment", "Choisir l'environnement", "Выберите среду"},
         {"Choose \"Demo / Paper\" for simulated trading, or \"Live Trading\" for real funds.",
          "Choisissez « Démo / Papier » pour le trading simulé, ou « Trading réel » pour des fonds réels.",
          "Выберите «Демо / Бумажный» для симуляции или «Реальная торговля» для реальных средств."}},
        {{"Enter Credentials", "Saisir les identifiants", "Введите учетные данные"},
         {"Input your Interactive Brokers username and password in the fields below. Your credentials are encrypted securely.",
          "Saisissez votre nom d'utilisateur et votre mot de passe Interactive Brokers ci-dessous. Vos identifiants sont chiffrés.",
          "Введите имя пользователя и пароль Interactive Brokers в полях ниже. Ваши учетные данные шифруются."}},
        {{"Server-Side Connection", "Connexion côté serveur", "Подключение на сервере"},
         {"Our secure cloud servers automatically deploy and log into a dedicated headless IB Gateway instance for your account to maintain a 24/7 background connection.",
          "Nos serveurs cloud sécurisés déploient et connectent automatiquement une instance IB Gateway dédiée à votre compte pour maintenir une connexion 24/7.",
          "Наши защищённые облачные серверы автоматически разворачивают выделенный IB Gateway для вашего счёта и поддерживают подключение 24/7."}},
        {{"Local Developer Fallback", "Solution locale pour développeurs", "Локальный вариант для разработчиков"},
         {"Note: If running in a local developer environment, ensure your desktop IB Gateway client is open on your computer, with ActiveX & sockets enabled on port 4002 (Paper) or 7496 (Live).",
          "Remarque : en environnement de développement local, gardez le client IB Gateway ouvert sur votre ordinateur, avec ActiveX et les sockets activés sur le port 4002 (Papier) ou 7496 (Réel).",
          "Примечание: в локальной среде разработки держите IB Gateway открытым на компьютере, с включёнными ActiveX и сокетами на порту 4002 (Paper) или 7496 (Live)."}},
    };
    int number = 1;
    for (const auto& [stepTitle, stepText] : kIbSteps) {
      auto* line = roleLabel(TextStyle::bodySmall, "ibInstructionStep", steps);
      // The number and title are wrapped in tags, so the texts are escaped first; otherwise the
      // ampersand in "ActiveX & sockets" would be read as markup. The number is filled into the
      // short prefix before the texts are appended, which keeps a percent sign in them from being
      // taken for a placeholder.
      line->setText(QStringLiteral("<b>%1. ").arg(number++) + qs(stepTitle.in(l)).toHtmlEscaped() + QStringLiteral("</b><br>") +
                    qs(stepText.in(l)).toHtmlEscaped());
      stepColumn->addWidget(line);
    }
    const QString heading = buttonText(Tr{"Connection Guide & Setup Instructions", "Guide de connexion et instructions",
                                          "Руководство по подключению и настройке"}
                                           .in(l));
    toggle->setText(heading + QStringLiteral("  ▾"));
    // The heading is captured without its arrow, so each click appends a fresh one instead of
    // collecting them.
    QObject::connect(toggle, &QPushButton::clicked, guideBox, [toggle, steps, heading] {
      // isHidden() tells whether the steps themselves were hidden, whereas isVisible() would also
      // be false while a parent is not on screen. The next statement asks again and so sees the
      // new state: after folding, the arrow points right.
      steps->setVisible(steps->isHidden());
      toggle->setText(heading + (steps->isHidden() ? QStringLiteral("  ▸") : QStringLiteral("  ▾")));
    });
    guideColumn->addWidget(toggle, 0, Qt::AlignLeft);
    guideColumn->addWidget(steps);
    column->addWidget(guideBox);
  }

  auto* fields = new QVBoxLayout();
  column->addLayout(fields);
  // The identifier is built for each broker, in plain text and without a toggle. The other two
  // inputs are created only if the configuration shows them; otherwise their edit pointer stays
  // null, which validate() and startConnection() test for.
  identifier_ = addField("brokerIdentifier", config_.identifierLabel, config_.identifierHint, false, false);
  // addField() returns the line edit, not its container, so the container with caption, row and
  // error is reached as the edit's parent.
  fields->addWidget(identifier_.edit->parentWidget());
  if (config_.showPassword) {
    password_ = addField("brokerPassword", config_.passwordLabel, config_.passwordHint, config_.obscurePassword,
                         config_.passwordVisibilityToggle);
    fields->addWidget(password_.edit->parentWidget());
  }
  if (config_.showApiKey) {
    apiKey_ = addField("brokerApiKey", config_.apiKeyLabel, config_.apiKeyHint, config_.obscureApiKey,
                       config_.apiKeyVisibilityToggle);
    fields->addWidget(apiKey_.edit->parentWidget());
  }

  // Built for each broker because renderLoading() and setDemo() use it without a null test;
  // setDemo() decides whether it is seen.
  chartOnlyPanel_ = new QWidget(this);
  chartOnlyPanel_->setObjectName(QStringLiteral("chartOnlyPanel"));
  auto* chartColumn = new QVBoxLayout(chartOnlyPanel_);
  chartColumn->setContentsMargins(0, 0, 0, 0);
  chartOnly_ = linkButton("chartOnlyButton", chartOnlyPanel_);
  chartOnly_->setText(buttonText(bt::kChartOnly.in(l)));
  auto* chartText = roleLabel(TextStyle::bodySmall, "chartOnlyText", chartOnlyPanel_);
  chartText->setText(qs(bt::kChartOnlyText.in(l)));
  chartText->setAlignment(Qt::AlignHCenter);
  chartColumn->addWidget(chartOnly_);
  chartColumn->addWidget(chartText);
  column->addWidget(chartOnlyPanel_);

  // One label serves warnings, errors and confirmations; showMessage() restyles it each time.
  message_ = roleLabel(TextStyle::bodyMedium, "connectionMessage", this);
  message_->hide();
  column->addWidget(message_);

  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  column->addWidget(line);
  auto* encryption = roleLabel(TextStyle::captionText, "encryptionLine", this);
  // The sentence about storage follows the store that is really in use. Any kind other than the
  // keychain and the private file gets the wording for memory.
  const Tr& stored = deps_.secretStore == CredentialStoreKind::desktopKeychain ? bt::kEncryptionKeychain
                     : deps_.secretStore == CredentialStoreKind::privateFile   ? bt::kEncryptionFile
                                                                               : bt::kEncryptionMemory;
  encryption->setText(QStringLiteral("✓ ") + qs(stored.in(l)));
  column->addWidget(encryption);
  auto* footer = new QHBoxLayout();
  footer->addStretch(1);
  cancel_ = new QPushButton(qs(bt::kCancel.in(l)), this);
  cancel_->setObjectName(QStringLiteral("cancelConnection"));
  connect_ = primaryButton("connectAccount", this);
  connect_->setMinimumHeight(40);
  footer->addWidget(cancel_);
  footer->addWidget(connect_);
  column->addLayout(footer);

  // An empty result means that the form was closed without linking anything. The callback is
  // looked up at the click, because its owner assigns it after this constructor has returned.
  const auto closeForm = [this] {
    if (onClose) onClose(std::nullopt);
  };
  QObject::connect(close, &QPushButton::clicked, this, closeForm);
  QObject::connect(cancel_, &QPushButton::clicked, this, closeForm);
  QObject::connect(demoButton_, &QPushButton::clicked, this, [this] { setDemo(true); });
  QObject::connect(liveButton_, &QPushButton::clicked, this, [this] { setDemo(false); });
  QObject::connect(connect_, &QPushButton::clicked, this, [this] { connectPressed(); });
  // Skips both the field check and the disclosure, as a chart-only link sends no credential. The
  // panel holding this button appears only in demo mode, so isDemo_ is true when it can be
  // clicked.
  QObject::connect(chartOnly_, &QPushButton::clicked, this, [this] {
    message_->hide();
    deps_.controller->connectReadOnly(broker_, isDemo_);
  });
  QObject::connect(helpLink, &QPushButton::clicked, this, [this] {
    if (deps_.openUrl) deps_.openUrl(config_.helpUrl);
  });
  QObject::connect(guide, &QPushButton::clicked, this, [this] { showGuide(); });

  // Outcomes of attempts made while this form is shown; an outcome already there when it opened
  // says nothing.
  listener_ = deps_.controller->onChanged().listen([this](const auto& change) {
    // A change carries the state before and after it; the earlier one is needed to tell a finished
    // attempt from a success that was already there.
    const auto& [previous, next] = change;
    // Runs for each change, whatever the phase, so the buttons become usable again after a
    // failure.
    renderLoading();
    const Language lang = context_.language;
    if (next.phase == BrokerConnectionState::Phase::error) {
      // A state in the error phase may lack an exception; a general text is shown then rather than
      // nothing.
      showMessage(qs(next.error ? getExceptionString(*next.error, lang) : unexpectedErrorText(lang)), TextStyle::errorText);
    } else if (next.phase == BrokerConnectionState::Phase::success && previous.isLoading()) {
      // Reached only when the previous state was loading, so a repeated success does not close the
      // form a second time. The text is built now and copied, since the state may have moved on
      // when the timer fires.
      const QString text = qs((next.isReadOnly ? bt::kConnectedChartOnly : bt::kConnected).in(lang));
      // Closing waits for the next turn of the event loop, because the form would otherwise start
      // to go away while its own listener is still running. With the form as context, the call is
      // dropped if the form is destroyed first.
      QTimer::singleShot(0, this, [this, text] {
        if (onClose) onClose(text);
      });
    }
  });
  identifier_.edit->setFocus();
  // Must come after the mode buttons and the chart-only panel have been created, since it sets
  // their state.
  setDemo(isDemo_);
  // Also gives the connect button its first caption, which is not set when the button is made, and
  // disables it at once if an attempt is already running.
  renderLoading();
}

// Creates one input with its caption, optional toggle and hidden error line. The returned struct
// holds plain pointers to widgets that the form owns through their container, so they must not be
// deleted by hand. The container is not placed in a layout here; that is left to the caller.
BrokerConnectionForm::SecretField BrokerConnectionForm::addField(const char* name, const std::string& label,
                                                                 const std::string& hint, bool masked, bool toggle) {
  SecretField f;
  f.label = qs(label);
  auto* box = new QWidget(this);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  auto* caption = roleLabel(TextStyle::labelMedium, (std::string(name) + "Label").c_str(), box);
  caption->setText(f.label);
  auto* row = new QHBoxLayout();
  f.edit = new QLineEdit(box);
  f.edit->setObjectName(QString::fromLatin1(name));
  f.edit->setPlaceholderText(qs(hint));
  // No completion, prediction or spell checking of credentials.
  f.edit->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
  if (masked) f.edit->setEchoMode(QLineEdit::Password);
  row->addWidget(f.edit, 1);
  if (toggle) {
    f.toggle = linkButton((std::string(name) + "Toggle").c_str(), box);
    f.toggle->setText(QStringLiteral("◉"));
    f.toggle->setToolTip(qs(bt::kShowSecret.in(context_.language)));
    // The pointers are copied because f is a local that is returned by value; a reference to it
    // would dangle by the time of the click.
    QLineEdit* edit = f.edit;
    QPushButton* button = f.toggle;
    const Language l = context_.language;
    QObject::connect(f.toggle, &QPushButton::clicked, box, [edit, button, l] {
      // Holds the state before the click. The tooltip names the next action: if the text was
      // hidden, it is now readable and the button offers to hide it.
      const bool hidden = edit->echoMode() == QLineEdit::Password;
      edit->setEchoMode(hidden ? QLineEdit::Normal : QLineEdit::Password);
      button->setToolTip(qs((hidden ? bt::kHideSecret : bt::kShowSecret).in(l)));
    });
    row->addWidget(f.toggle);
  }
  column->addWidget(caption);
  column->addLayout(row);
  f.error = roleLabel(TextStyle::errorText, (std::string(name) + "Error").c_str(), box);
  // Takes no space until validate() finds the input blank.
  f.error->hide();
  column->addWidget(f.error);
  return f;
}

// Goes through all inputs without stopping at the first blank one, so a single press marks each of
// them.
bool BrokerConnectionForm::validate() {
  bool ok = true;
  for (SecretField* f : {&identifier_, &password_, &apiKey_}) {
    if (f->edit == nullptr) continue;
    // Spaces alone count as blank. Trimming affects only this test and leaves the typed text as it
    // is.
    const bool blank = f->edit->text().trimmed().isEmpty();
    // A filled input has its earlier error cleared and hidden by the same two statements, so no
    // separate reset is needed.
    f->error->setText(blank ? brokerRequiredText(f->label, context_.language) : QString());
    f->error->setVisible(blank);
    ok = ok && !blank;
  }
  return ok;
}

// The path of the connect button: remove the old message, check the inputs, then connect directly
// in demo mode or ask for the disclosure in live mode. The inputs are checked first, so nobody
// reads the disclosure only to learn that a field is blank.
void BrokerConnectionForm::connectPressed() {
  message_->hide();
  if (!validate()) return;
  if (isDemo_) return startConnection();
  // The answer comes after this method has returned, and the form may have been closed by then;
  // the guarded pointer turns null in that case.
  QPointer<BrokerConnectionForm> self(this);
  showDisclaimer([self](bool accepted) {
    if (!self) return;
    if (!accepted) {
      self->showMessage(qs(bt::kLiveCancelled.in(self->context_.language)), TextStyle::warningText);
      return;
    }
    // Shown before the attempt starts. In the opposite order, an error reported during
    // startConnection() would be covered by this confirmation.
    self->showMessage(qs(bt::kAcknowledged.in(self->context_.language)), TextStyle::valuePositive);
    self->startConnection();
  });
}

// Reads the inputs at the moment of connecting and passes them as typed. An input that this broker
// does not show is sent as an empty string.
void BrokerConnectionForm::startConnection() {
  const auto text = [](const SecretField& f) { return f.edit != nullptr ? toStd(f.edit->text()) : std::string(); };
  // The order is API key, broker, identifier, mode, password. Three of these are strings, so
  // exchanging two of them compiles and only fails at the broker.
  deps_.controller->connectBroker(text(apiKey_), broker_, text(identifier_), isDemo_, text(password_));
}

// Sets the mode and everything that depends on it. The constructor calls it too, so the starting
// mode and a click go the same way.
void BrokerConnectionForm::setDemo(bool demo) {
  isDemo_ = demo;
  demoButton_->setProperty("selected", demo);
  liveButton_->setProperty("selected", !demo);
  for (QPushButton* b : {demoButton_, liveButton_}) {
    // Qt does not re-evaluate style sheet rules when a dynamic property changes. Without this pair
    // the highlight would stay on the button chosen before.
    b->style()->unpolish(b);
    b->style()->polish(b);
  }
  // The same pair of brokers as in isPublicDemo(): their demo data needs no key. If that list
  // grows, this condition has to follow.
  chartOnlyPanel_->setVisible(demo && (broker_ == SupportedBroker::binance || broker_ == SupportedBroker::bybit));
}

// Asks the controller for its state instead of keeping a copy, so it can be called at any time.
// Disabling connect and chart-only together prevents a second attempt from either button while one
// is running.
void BrokerConnectionForm::renderLoading() {
  const bool loading = deps_.controller->state().isLoading();
  cancel_->setEnabled(!loading);
  connect_->setEnabled(!loading);
  chartOnly_->setEnabled(!loading);
  connect_->setText(loading ? QStringLiteral("…") : qs(bt::kConnectAccount.in(context_.language)));
}

void BrokerConnectionForm::showMessage(const QString& text, TextStyle style) {
  applyTextStyle(message_, style);
  message_->setText(text);
  message_->show();
}

// Hides the layer that holds the form, shows the disclosure on the common host and restores the
// layer when the answer arrives.
void BrokerConnectionForm::showDisclaimer(std::function<void(bool)> answered) {
  // The disclosure stands alone: the form's layer steps aside until it is answered.
  QPointer<QWidget> formLayer;
  // The walk goes on to the top, so the outermost overlay above the form wins. If the form is
  // placed in a plain widget there is none, and nothing is hidden.
  for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget()) {
    if (dynamic_cast<ModalOverlay*>(w) != nullptr) formLayer = w;
  }
  if (formLayer) formLayer->hide();
  // The layer is shown again before the answer is passed on, so a message set by the answer
  // appears in a visible form. The guarded pointer covers a layer destroyed in the meantime.
  showLiveTradingDisclaimer(overlayHost_, deps_.disclaimer, context_, [formLayer, answered](bool accepted) {
    if (formLayer) formLayer->show();
    if (answered) answered(accepted);
  });
}

// Opens the broker's steps in a layer of its own on top of the form. The texts come from the
// configuration made in the constructor.
void BrokerConnectionForm::showGuide() {
  const Language l = context_.language;
  auto* overlay = new ModalOverlay(overlayHost_, ModalOverlay::Placement::centredDialog, 540);
  overlay->setObjectName(QStringLiteral("brokerGuideLayer"));
  brokerStylePanel(overlay->panel(), brokerStyleOf(context_));
  auto* panel = overlay->panel();
  auto* content = overlay->content();
  auto* title = roleLabel(TextStyle::titleLarge, "guideTitle", panel);
  // English puts the broker's name before the title, French and Russian after it.
  title->setText(l == Language::en ? qs(config_.brokerName) + qs(bt::kGuideTitle.in(l))
                                   : qs(bt::kGuideTitle.in(l)) + qs(config_.brokerName));
  content->addWidget(title);
  content->addWidget(brokerNotice(bt::kSafetyTitle, bt::kSafetyText, "guideSafety", l, panel));
  int n = 1;
  // Empty slots were dropped in configure(), so the numbers run from 1 without gaps.
  for (const auto& step : config_.setupSteps) {
    auto* label = roleLabel(TextStyle::bodyMedium, "guideStep", panel);
    label->setText(QStringLiteral("%1.  ").arg(n++) + qs(step));
    content->addWidget(label);
  }
  if (config_.setupNote) {
    auto* note = roleLabel(TextStyle::bodySmall, "guideNote", panel);
    note->setText(QStringLiteral("ⓘ ") + qs(*config_.setupNote));
    content->addWidget(note);
  }
  auto* buttons = new QHBoxLayout();
  auto* open = new QPushButton(panel);
  open->setObjectName(QStringLiteral("guideOpenManagement"));
  QString management =
      l == Language::en ? QStringLiteral("Open ") + qs(config_.brokerName) + QStringLiteral(" API Management")
      : l == Language::fr ? QStringLiteral("Ouvrir la gestion des clés API de ") + qs(config_.brokerName)
                          : QStringLiteral("Открыть панель управления API ") + qs(config_.brokerName);
  // Doubled like in buttonText(), here on a finished QString, in case a broker's name contains an
  // ampersand.
  open->setText(management.replace(QStringLiteral("&"), QStringLiteral("&&")));
  auto* gotIt = primaryButton("guideGotIt", panel);
  gotIt->setMinimumHeight(40);
  gotIt->setText(qs(bt::kGotIt.in(l)));
  buttons->addWidget(open);
  buttons->addWidget(gotIt);
  content->addLayout(buttons);
  QPointer<ModalOverlay> guard(overlay);
  QObject::connect(open, &QPushButton::clicked, overlay, [this] {
    // Opens the page without dismissing the guide, so the steps stay on screen.
    if (deps_.openUrl) deps_.openUrl(config_.helpUrl);
  });
  QObject::connect(gotIt, &QPushButton::clicked, overlay, [guard] {
    if (guard) guard->dismiss();
  });
  overlay->open();
}

// Puts the form into a scrollable layer and connects the two ways of closing. The form's onClose
// stores its message and asks the layer to go; the layer's own closing handler then reports the
// stored value. If the layer closes in another way, nothing was stored and `closed` receives an
// empty optional.
ModalOverlay* showBrokerConnectionForm(QWidget* host, SupportedBroker broker, bool startsInDemo, BrokerFormDeps deps,
                                       const ScreenContext& context, std::function<void(std::optional<QString>)> closed) {
  auto* overlay = new ModalOverlay(host, ModalOverlay::Placement::centredDialog, 540);
  overlay->setObjectName(QStringLiteral("brokerConnectionLayer"));
  brokerStylePanel(overlay->panel(), brokerStyleOf(context));
  auto* scroll = new QScrollArea(overlay->panel());
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // Follows the host's height within 360 to 640: a host of 600 gives 520, one of 1000 gives 640
  // and one of 400 gives 360.
  scroll->setMinimumHeight(std::min(640, std::max(360, host->height() - 80)));
  auto* form = new BrokerConnectionForm(broker, startsInDemo, std::move(deps), context, host, scroll);
  scroll->setWidget(form);
  overlay->content()->addWidget(scroll);
  // Both handlers run after this function has returned, so the result and the callback live in
  // shared storage rather than in locals.
  auto result = std::make_shared<std::optional<QString>>();
  auto shared = std::make_shared<std::function<void(std::optional<QString>)>>(std::move(closed));
  overlay->setOnClosed([result, shared] {
    if (*shared) (*shared)(*result);
  });
  QPointer<ModalOverlay> guard(overlay);
  form->onClose = [guard, result](std::optional<QString> message) {
    *result = std::move(message);
    // Deferred because the request usually comes from a button inside the very layer that is being
    // dismissed; its click handler should finish first.
    QTimer::singleShot(0, guard.data(), [guard] {
      if (guard) guard->dismiss();
    });
  };
  overlay->open();
  return overlay;
}

// Leads through fixed stages: the document loads, the box becomes usable, ticking it enables the
// accept button, and accepting is recorded before the layer closes. `answered` gets true only
// after the recording has succeeded; cancelling or closing in another way gives false.
ModalOverlay* showLiveTradingDisclaimer(QWidget* host, std::shared_ptr<LiveDisclaimerPorts> ports,
                                        const ScreenContext& context, std::function<void(bool)> answered) {
  const Language l = context.language;
  auto* overlay = new ModalOverlay(host, ModalOverlay::Placement::centredDialog, 500);
  overlay->setObjectName(QStringLiteral("liveDisclaimerLayer"));
  // A click beside the panel must not count as an answer, so the choice is left to the buttons.
  overlay->setDismissOnBarrier(false);
  brokerStylePanel(overlay->panel(), brokerStyleOf(context));
  // An opaque body of its own: the layer's panel lets what lies under it show through.
  auto* panel = new QFrame(overlay->panel());
  panel->setObjectName(QStringLiteral("disclaimerBody"));
  panel->setAttribute(Qt::WA_StyledBackground, true);
  panel->setStyleSheet(QStringLiteral("QFrame#disclaimerBody { background: %1; border-radius: 12px; }")
                           .arg(brokerRgba(brokerStyleOf(context).surface, 1.0)));
  overlay->content()->setContentsMargins(0, 0, 0, 0);
  overlay->content()->addWidget(panel);
  auto* content = new QVBoxLayout(panel);
  content->setContentsMargins(20, 20, 20, 20);
  content->setSpacing(12);
  auto* title = roleLabel(TextStyle::titleLarge, "disclaimerTitle", panel);
  title->setText(QStringLiteral("⚠ ") + qs(bt::kDisclaimerTitle.in(l)));
  content->addWidget(title);
  auto* scroll = new QScrollArea(panel);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // The same clamping as in the form, with 240 to 420: a host of 600 gives 340.
  scroll->setMinimumHeight(std::min(420, std::max(240, host->height() - 260)));
  auto* document = new QWidget(scroll);
  document->setObjectName(QStringLiteral("disclaimerDocument"));
  auto* column = new QVBoxLayout(document);
  auto* status = roleLabel(TextStyle::bodyMedium, "disclaimerStatus", document);
  status->setText(QStringLiteral("…"));
  column->addWidget(status);
  auto* sections = new QWidget(document);
  sections->setObjectName(QStringLiteral("disclaimerSections"));
  auto* sectionColumn = new QVBoxLayout(sections);
  sectionColumn->setContentsMargins(0, 0, 0, 0);
  auto* intro = roleLabel(TextStyle::bodyMedium, "disclaimerIntro", sections);
  intro->setText(qs(bt::kDisclaimerIntro.in(l)));
  sectionColumn->addWidget(intro);
  for (const auto& s : bt::kSections) {
    auto* head = roleLabel(TextStyle::titleSmall, "disclaimerSectionTitle", sections);
    head->setText(qs(s.title.in(l)));
    auto* body = roleLabel(TextStyle::bodySmall, "disclaimerSectionBody", sections);
    body->setText(qs(s.body.in(l)));
    sectionColumn->addWidget(head);
    sectionColumn->addWidget(body);
    sectionColumn->addSpacing(8);
  }
  // Built in full but kept hidden until loading succeeds; until then the status line shows an
  // ellipsis.
  sections->hide();
  column->addWidget(sections);
  column->addStretch(1);
  scroll->setWidget(document);
  content->addWidget(scroll);
  auto* statement = new QHBoxLayout();
  auto* box = new QCheckBox(panel);
  box->setObjectName(QStringLiteral("disclaimerAcceptBox"));
  // Disabled along with the accept button below, since consent makes no sense before the text can
  // be read. render() lifts both.
  box->setEnabled(false);
  auto* statementText = roleLabel(TextStyle::bodyMedium, "disclaimerAcceptText", panel);
  statementText->setText(qs(bt::kDisclaimerAccept.in(l)));
  statement->addWidget(box, 0, Qt::AlignTop);
  statement->addWidget(statementText, 1);
  content->addLayout(statement);
  auto* message = roleLabel(TextStyle::errorText, "disclaimerMessage", panel);
  message->hide();
  content->addWidget(message);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  auto* cancel = new QPushButton(qs(bt::kCancel.in(l)), panel);
  cancel->setObjectName(QStringLiteral("disclaimerCancel"));
  auto* accept = primaryButton("disclaimerAccept", panel);
  accept->setMinimumHeight(40);
  accept->setText(buttonText(bt::kAcknowledge.in(l)));
  accept->setEnabled(false);
  buttons->addWidget(cancel);
  buttons->addWidget(accept);
  content->addLayout(buttons);

  // The progress of this one layer, shared by its handlers. `loaded` goes from false to true once,
  // `writing` is true while the acceptance is being recorded, and `result` is the answer to
  // report.
  struct Flow {
    bool loaded = false;
    bool writing = false;
    // Starts as false, so a layer that closes before acceptance reports a refusal without further
    // code.
    bool result = false;
  };
  auto flow = std::make_shared<Flow>();
  auto shared = std::make_shared<std::function<void(bool)>>(std::move(answered));
  // The answer is given when the layer closes and not at the click, so the caller can bring back
  // its own layer without the two overlapping.
  overlay->setOnClosed([flow, shared] {
    if (*shared) (*shared)(flow->result);
  });
  QPointer<ModalOverlay> guard(overlay);
  // Derives the controls from the flow and the box in one place, so handlers change the state and
  // call this instead of switching widgets themselves. While writing, all three controls are
  // disabled, cancel included, because the outcome is still open.
  const auto render = [flow, box, accept, cancel, l] {
    box->setEnabled(flow->loaded && !flow->writing);
    accept->setEnabled(flow->loaded && !flow->writing && box->isChecked());
    cancel->setEnabled(!flow->writing);
    accept->setText(flow->writing ? QStringLiteral("…") : buttonText(bt::kAcknowledge.in(l)));
  };
  QObject::connect(box, &QCheckBox::toggled, overlay, [render](bool) { render(); });
  QObject::connect(cancel, &QPushButton::clicked, overlay, [guard, flow] {
    flow->result = false;
    if (guard) guard->dismiss();
  });
  QObject::connect(accept, &QPushButton::clicked, overlay, [guard, flow, ports, message, render, l] {
    message->hide();
    // Checked at the click, as the session can end while the text is being read. It comes before
    // `writing` is set, so the buttons stay usable after this message.
    if (!ports->signedIn()) {
      message->setText(qs(bt::kNotLoggedIn.in(l)));
      message->show();
      return;
    }
    // Set before the call: it blocks a second click, and if the answer came back immediately,
    // setting it afterwards would leave the layer stuck in the writing state.
    flow->writing = true;
    render();
    ports->accept([guard, flow, message, render, l](AppExceptionPtr error) {
      // The answer may arrive after the layer has gone; the labels used below would no longer
      // exist then.
      if (!guard) return;
      // After a failure the box keeps its tick, so render() enables the accept button again and
      // the user can retry at once.
      flow->writing = false;
      if (error) {
        message->setText(qs(bt::kAcceptFailed.in(l)) + qs(getExceptionString(*error, l)));
        message->show();
        render();
        return;
      }
      // Has to precede dismiss(), because the closing handler reads this value.
      flow->result = true;
      guard->dismiss();
    });
  });
  // The callback brings only success or an error; the sections shown are the built-in ones
  // prepared above.
  ports->loadDocument([guard, flow, status, sections, render, l](AppExceptionPtr error) {
    if (!guard) return;
    if (error) {
      // `loaded` stays false here, so the box and the accept button remain disabled and cancelling
      // is the button left to use.
      status->setText(QStringLiteral("⛔ ") + qs(bt::kLoadFailed.in(l)) + QStringLiteral("\n") +
                      qs(getExceptionString(*error, l)));
      applyTextStyle(status, TextStyle::errorText);
      return;
    }
    // From here on the box can be ticked; the accept button still waits for the tick.
    flow->loaded = true;
    status->hide();
    sections->show();
    render();
  });
  overlay->open();
  return overlay;
}

}  // namespace zedevid
