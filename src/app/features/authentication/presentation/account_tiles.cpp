/*
 * Builds the account dialogs of the settings: the sign-out question, the account deletion form and
 * the tile that opens it, plus a short-lived message bar. Both dialogs sit in a ModalOverlay,
 * store their answer in shared state and report it from the overlay's closed handler. In the
 * deletion form the controller owns the progress: `submit` hands it the input, its state changes
 * come back through a listener, and `render` redraws the controls from that state. Success travels
 * from the listener through the overlay to the tile, which then shows the message bar.
 */
#include "app/features/authentication/presentation/account_tiles.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "app/features/authentication/presentation/authentication_texts.h"
#include "app/core/l10n/common_texts.h"
#include "app/features/authentication/application/delete_account_controller.h"
#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/icons.h"
#include "app/core/widgets/modal_overlay.h"
#include "app/core/widgets/qt_text.h"

namespace zedevid {

namespace {


// Takes red, green and blue from the theme colour; its own alpha is ignored in favour of
// `opacity`.
QString rgba(Argb argb, double opacity) {
  const QColor c = toQColor(argb);
  return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(opacity);
}

// A context without a style falls back to the obsidian hybrid one, so callers need no null test.
const AppThemeStyle& styleOf(const ScreenContext& context) {
  return context.style != nullptr ? *context.style : obsidianHybridStyle();
}

QLabel* text(const QString& value, const char* name, TextStyle style, QWidget* parent) {
  auto* label = new QLabel(value, parent);
  label->setObjectName(QString::fromLatin1(name));
  applyTextStyle(label, style);
  label->setWordWrap(true);
  return label;
}

// The rules match by object name. That is why both dialogs call their confirm button
// "destructive"; the "action" property tells the two apart.
void stylePanel(QFrame* panel, const AppThemeStyle& s) {
  panel->setStyleSheet(
      QStringLiteral("QFrame#modalPanel { background: %1; border: 1px solid %2; border-radius: 16px; }"
                     "QPushButton#destructive { background: %3; color: %4; border-radius: 8px; padding: 8px 14px; }"
                     "QPushButton#destructive:disabled { background: %5; }")
          .arg(rgba(s.surface, 1.0), rgba(s.outlineVariant, 0.40), rgba(s.error, 1.0), rgba(s.onError, 1.0),
               rgba(s.error, 0.45)));
}

// A small turning arc in place of a busy button's text.
class BusyIndicator : public QWidget {
 public:
  BusyIndicator(QColor color, QWidget* parent) : QWidget(parent), color_(color) {
    setFixedSize(18, 18);
    // The indicator lies on top of the button, so mouse events have to pass through to it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    spin_ = new QVariantAnimation(this);
    spin_->setStartValue(0);
    spin_->setEndValue(360);
    spin_->setDuration(900);
    // -1 repeats without end, until `setSpinning(false)` stops it.
    spin_->setLoopCount(-1);
    connect(spin_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
      angle_ = v.toInt();
      update();
    });
  }
  // Stops the animation as well as hiding the widget, so an idle dialog is not asked to repaint.
  void setSpinning(bool on) {
    setVisible(on);
    if (on) {
      spin_->start();
    } else {
      spin_->stop();
    }
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color_, 2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise. The span is 270 * 16 =
    // 4320, three quarters of a circle; at `angle_` 90 it starts at -1440, and the minus makes it
    // turn clockwise. The one-pixel inset leaves room for half of the two-pixel pen within the 18
    // by 18 widget.
    p.drawArc(QRectF(1, 1, 16, 16), -angle_ * 16, 270 * 16);
  }

 private:
  QColor color_;
  QVariantAnimation* spin_;
  int angle_ = 0;
};

}  // namespace

// Returns while the dialog is still open; the answer comes later through `answered`: true for
// confirm, false for cancel, none when closed without a button. The buttons just record the answer
// and dismiss, and the closed handler makes the call, so there is one place that reports.
ModalOverlay* showLogoutConfirmationDialog(QWidget* host, const ScreenContext& context,
                                           std::function<void(std::optional<bool>)> answered) {
  auto* dialog = new ModalOverlay(host, ModalOverlay::Placement::centredDialog, 420);
  dialog->setObjectName(QStringLiteral("logoutDialog"));
  const Language l = context.language;
  stylePanel(dialog->panel(), styleOf(context));
  auto shared = std::make_shared<std::function<void(std::optional<bool>)>>(std::move(answered));
  // Shared by the handlers, because this function's locals are gone when a button is pressed. It
  // stays empty until then, which is how a press outside is recognised.
  auto answer = std::make_shared<std::optional<bool>>();
  // Each way out answers once: a press outside closes without an answer.
  dialog->setOnClosed([shared, answer] {
    if (*shared) (*shared)(*answer);
  });
  QWidget* panel = dialog->panel();
  dialog->content()->addWidget(text(qs(authentication_texts::kSignOutTitle.in(l)), "logoutTitle", TextStyle::panelTitle, panel));
  dialog->content()->addWidget(text(qs(authentication_texts::kSignOutBody.in(l)), "logoutBody", TextStyle::bodyMedium, panel));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* cancel = new QPushButton(qs(authentication_texts::kCancel.in(l)), panel);
  cancel->setObjectName(QStringLiteral("logoutCancel"));
  cancel->setFlat(true);
  auto* confirm = new QPushButton(qs(common_texts::kLogout.in(l)), panel);
  confirm->setObjectName(QStringLiteral("destructive"));
  confirm->setProperty("action", QStringLiteral("logoutConfirm"));
  buttons->addWidget(cancel);
  buttons->addWidget(confirm);
  dialog->content()->addLayout(buttons);
  QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog, answer] {
    *answer = false;
    dialog->dismiss();
  });
  QObject::connect(confirm, &QPushButton::clicked, dialog, [dialog, answer] {
    *answer = true;
    dialog->dismiss();
  });
  dialog->open();
  return dialog;
}

// Places the bar once, from the host's present size; it does not follow a later resize.
QLabel* showMessageBar(QWidget* host, const ScreenContext& context, const QString& message) {
  const AppThemeStyle& s = styleOf(context);
  auto* bar = new QLabel(message, host);
  bar->setObjectName(QStringLiteral("messageBar"));
  bar->setWordWrap(true);
  bar->setStyleSheet(QStringLiteral("QLabel#messageBar { background: %1; color: %2; border-radius: 8px; padding: 12px 16px; }")
                         .arg(rgba(filledButtonColor(s), 1.0), rgba(s.onPrimary, 1.0)));
  // Leaves 16 pixels on either side, up to 560: a host 400 wide gives 368, one 800 wide gives 560.
  // A host narrower than 32 would give a negative width, which the next line raises to 0.
  const int width = std::min(host->width() - 32, 560);
  bar->setFixedWidth(std::max(width, 0));
  // Must follow the fixed width, since the height of wrapped text depends on it, and precede the
  // move, which uses that height.
  bar->adjustSize();
  bar->move((host->width() - bar->width()) / 2, host->height() - bar->height() - 24);
  bar->show();
  bar->raise();
  // The bar is the timer's context object: if it goes with its host before the four seconds are
  // over, the lambda does not run.
  QTimer::singleShot(4000, bar, [bar] { bar->deleteLater(); });
  return bar;
}

// Wraps the subscription so that the class needs nothing but a forward declaration of this type.
struct DeleteAccountDialog::RunnersStream {
  StreamSubscription stream;
};

// The later members are built from `deps_`, not from the moved-from parameter, so `deps_` has to
// be declared before them in the class. `deps.controller` must not be null. Whether a password is
// asked for is settled here, from the user signed in at this moment, and does not change while the
// dialog is open.
DeleteAccountDialog::DeleteAccountDialog(DeleteAccountDeps deps, const ScreenContext& context,
                                         std::function<void(bool)> closed, QWidget* parent)
    : QWidget(parent),
      deps_(std::move(deps)),
      context_(context),
      closed_(std::move(closed)),
      requiresPassword_(deletionRequiresPassword(deps_.currentUser ? deps_.currentUser() : std::nullopt)),
      controller_(std::make_unique<DeleteAccountController>(*deps_.controller)),
      runnersSubscription_(std::make_unique<RunnersStream>()) {
  setObjectName(QStringLiteral("deleteAccountDialog"));
  const Language l = context.language;
  const AppThemeStyle& s = styleOf(context);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  auto* titleRow = new QHBoxLayout;
  auto* mark = text(QString(), "deleteMark", TextStyle::panelTitle, this);
  mark->setPixmap(renderIcon(warningIcon(), toQColor(s.error), 22, devicePixelRatioF()));
  titleRow->addWidget(mark);
  titleRow->addWidget(text(qs(authentication_texts::kDeleteTitle.in(l)), "deleteTitle", TextStyle::panelTitle, this), 1);
  column->addLayout(titleRow);
  // A tinted box around a plain label: padding on a wrapping label itself makes it miscount its height.
  const auto box = [this, &column](const QString& message, const char* name, double tint, Argb border, Argb color) {
    auto* frame = new QFrame(this);
    frame->setObjectName(QString::fromLatin1(name) + QStringLiteral("Box"));
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 8px; }")
                             .arg(frame->objectName(), rgba(border, tint), rgba(border, tint < 0.15 ? 0.35 : 1.0)));
    auto* inside = new QVBoxLayout(frame);
    inside->setContentsMargins(10, 10, 10, 10);
    auto* label = text(message, name, TextStyle::bodyMedium, frame);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(rgba(color, 1.0)));
    inside->addWidget(label);
    column->addWidget(frame);
    return frame;
  };
  box(qs(authentication_texts::kIrreversible.in(l)), "deleteWarning", 0.10, s.error, s.onSurface);
  runnersWarning_ = box(qs(authentication_texts::kActiveRunners.in(l)), "activeRunnersWarning", 0.18, s.error, s.error);
  // Stays hidden until the stream reports active runners.
  runnersWarning_->hide();

  const std::string word(deleteConfirmationWord(l));
  const auto messages = DeleteAccountController::messagesFor(l);
  // One field serves both forms: the password, or the confirmation word for an account that has
  // none to enter. `submit` reads it the same way and passes `requiresPassword_` along to say
  // which it is.
  input_ = new QLineEdit(this);
  if (requiresPassword_) {
    column->addWidget(text(qs(messages.emptyPassword), "deletePrompt", TextStyle::bodyMedium, this));
    input_->setObjectName(QStringLiteral("deletePassword"));
    input_->setPlaceholderText(QStringLiteral("••••••••••••"));
    input_->setEchoMode(QLineEdit::Password);
    auto* row = new QHBoxLayout;
    row->addWidget(input_, 1);
    eye_ = new QPushButton(qs(authentication_texts::kShow.in(l)), this);
    eye_->setObjectName(QStringLiteral("deletePasswordEye"));
    eye_->setFlat(true);
    eye_->setCheckable(true);
    connect(eye_, &QPushButton::toggled, this,
            [this](bool visible) {
              input_->setEchoMode(visible ? QLineEdit::Normal : QLineEdit::Password);
              eye_->setText(qs((visible ? authentication_texts::kHide : authentication_texts::kShow).in(context_.language)));
            });
    row->addWidget(eye_);
    column->addLayout(row);
  } else {
    column->addWidget(text(qs(authentication_texts::kTypeBefore.in(l)) + qs(word) + qs(authentication_texts::kTypeAfter.in(l)), "deletePrompt", TextStyle::bodyMedium, this));
    input_->setObjectName(QStringLiteral("deleteConfirmPhrase"));
    input_->setPlaceholderText(qs(word));
    // A hint for on-screen keyboards; it neither changes nor checks what is typed.
    input_->setInputMethodHints(Qt::ImhPreferUppercase);
    column->addWidget(input_);
  }
  error_ = text(QString(), "deleteError", TextStyle::errorText, this);
  error_->setStyleSheet(QStringLiteral("color: %1;").arg(rgba(s.error, 1.0)));
  error_->hide();
  column->addWidget(error_);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  cancel_ = new QPushButton(qs(authentication_texts::kCancel.in(l)), this);
  cancel_->setObjectName(QStringLiteral("deleteCancel"));
  cancel_->setFlat(true);
  confirm_ = new QPushButton(qs(authentication_texts::kDeleteTitle.in(l)), this);
  confirm_->setObjectName(QStringLiteral("destructive"));
  confirm_->setProperty("action", QStringLiteral("deleteConfirm"));
  // A child of the button, so it is drawn over it and moves with it.
  spinner_ = new BusyIndicator(toQColor(s.onError), confirm_);
  spinner_->hide();
  buttons->addWidget(cancel_);
  buttons->addWidget(confirm_);
  column->addLayout(buttons);

  connect(cancel_, &QPushButton::clicked, this, [this] {
    // A running deletion cannot be cancelled from here, and `answered_` keeps `closed_` from being
    // called a second time.
    if (answered_ || controller_->state().value().isLoading) return;
    answered_ = true;
    if (closed_) closed_(false);
  });
  connect(confirm_, &QPushButton::clicked, this, [this] { submit(); });
  connect(input_, &QLineEdit::returnPressed, this, [this] { submit(); });
  // Reacts to the step from not deleted to deleted, not to the flag alone, so a later change in
  // the deleted state does not answer again.
  stateListener_ = controller_->state().listen([this](const std::pair<DeleteAccountState, DeleteAccountState>& change) {
    render();
    if (change.second.isDeleted && !change.first.isDeleted && !answered_) {
      answered_ = true;
      if (closed_) closed_(true);
    }
  });
  // Comes after the warning box is built, because a report from the stream uses it. Without a
  // stream source or a signed-in user nothing is watched and the warning stays hidden.
  if (deps_.watchActiveRunners) {
    const auto user = deps_.currentUser ? deps_.currentUser() : std::nullopt;
    if (user) {
      runnersSubscription_->stream = deps_.watchActiveRunners(
          user->id, [this](bool active) { setActiveRunners(active); },
          // A failed stream knows of no runners.
          [this](std::exception_ptr) { setActiveRunners(false); });
    }
  }
  render();
}

// Defaulted here and not in the header, because the unique_ptr members need complete types to
// delete, and RunnersStream is complete only in this file.
DeleteAccountDialog::~DeleteAccountDialog() = default;

// Informs only: the confirm button stays usable while runners are active.
void DeleteAccountDialog::setActiveRunners(bool active) {
  runnersWarning_->setVisible(active);
}

// Reached from the button and from Return in the field, so the guard against a second request sits
// here. Checking the input is left to the controller, which reports a problem through
// `errorMessage` in its state.
void DeleteAccountDialog::submit() {
  if (answered_ || controller_->state().value().isLoading) return;
  const Language l = context_.language;
  controller_->deleteAccount(toStd(input_->text()), requiresPassword_, deleteConfirmationWord(l),
                             DeleteAccountController::messagesFor(l), l);
}

// Sets the controls from the state alone, without looking at what they showed before, so it may be
// called at any time once all of them exist.
void DeleteAccountDialog::render() {
  const DeleteAccountState& state = controller_->state().value();
  input_->setEnabled(!state.isLoading);
  // The eye button exists only in the password form.
  if (eye_ != nullptr) eye_->setEnabled(!state.isLoading);
  cancel_->setEnabled(!state.isLoading);
  confirm_->setEnabled(!state.isLoading);
  confirm_->setText(state.isLoading ? QString() : qs(authentication_texts::kDeleteTitle.in(context_.language)));
  // Centred on each pass and not once in the constructor, where the layout has not given the
  // button its final size yet.
  spinner_->move((confirm_->width() - spinner_->width()) / 2, (confirm_->height() - spinner_->height()) / 2);
  // The cast holds because the constructor puts nothing but a BusyIndicator into `spinner_`.
  static_cast<BusyIndicator*>(spinner_)->setSpinning(state.isLoading);
  error_->setText(state.errorMessage ? qs(*state.errorMessage) : QString());
  error_->setVisible(state.errorMessage.has_value());
}

ModalOverlay* showDeleteAccountDialog(QWidget* host, DeleteAccountDeps deps, const ScreenContext& context,
                                      std::function<void(bool)> closed) {
  auto* overlay = new ModalOverlay(host, ModalOverlay::Placement::centredDialog, 520);
  overlay->setObjectName(QStringLiteral("deleteAccountLayer"));
  // Only "Cancel" or the deletion itself closes it.
  overlay->setDismissOnBarrier(false);
  stylePanel(overlay->panel(), styleOf(context));
  // Starts as false, so a layer closed in some other way is reported as not deleted.
  auto answer = std::make_shared<bool>(false);
  auto shared = std::make_shared<std::function<void(bool)>>(std::move(closed));
  overlay->setOnClosed([answer, shared] {
    if (*shared) (*shared)(*answer);
  });
  QPointer<ModalOverlay> guard(overlay);
  // The dialog's answer closes the layer after the current event, not inside the controller's call.
  auto close = [guard, answer](bool deleted) {
    *answer = deleted;
    // The guard is tested again when the timer fires, since the layer may have gone in the
    // meantime.
    QTimer::singleShot(0, guard.data(), [guard] {
      if (guard) guard->dismiss();
    });
  };
  // The panel becomes the form's parent, so the form, its controller and its stream subscription
  // end with the layer.
  overlay->content()->addWidget(new DeleteAccountDialog(std::move(deps), context, close, overlay->panel()));
  overlay->open();
  return overlay;
}

DeleteAccountTile::DeleteAccountTile(DeleteAccountDeps deps, QWidget* parent) : Screen(parent), deps_(std::move(deps)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  button_ = new QPushButton(this);
  button_->setObjectName(QStringLiteral("deleteAccount"));
  button_->setProperty("role", QStringLiteral("settingsTile"));
  button_->setFlat(true);
  layout->addWidget(button_);
  connect(button_, &QPushButton::clicked, this, [this] {
    // One dialog at a time: while `dialog_` is set a further press does nothing, and without a
    // controller there is nothing to open.
    if (dialog_ != nullptr || deps_.controller == nullptr) return;
    // The tile may be destroyed while the dialog is open; the callback then finds null and leaves
    // tile and window alone.
    QPointer<DeleteAccountTile> alive(this);
    // A copy from the moment of the press: the closing message uses the language and style the
    // dialog was opened with, even if `applyContext` has run since.
    const ScreenContext context = context_;
    dialog_ = showDeleteAccountDialog(window(), deps_, context, [alive, context](bool deleted) {
      if (!alive) return;
      // Cleared after either answer, so a cancelled dialog can be opened again.
      alive->dialog_ = nullptr;
      if (deleted) showMessageBar(alive->window(), context, qs(authentication_texts::kDeleted.in(context.language)));
    });
  });
  // Gives the button its text, colour and icon at once, before a first context arrives from
  // outside.
  applyContext(context_);
}

// Rebuilds all that depends on language or theme, so it can be called again on a change. A dialog
// already open keeps its own context.
void DeleteAccountTile::applyContext(const ScreenContext& context) {
  context_ = context;
  const Language l = context.language;
  button_->setText(buttonText(qs(authentication_texts::kDeleteTitle.in(l)) + QStringLiteral("  ›\n") + qs(authentication_texts::kDeleteSubtitle.in(l))));
  button_->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(rgba(styleOf(context).error, 1.0)));
  button_->setIcon(makeIcon(trashIcon(), toQColor(styleOf(context).error), 22));
  button_->setIconSize(QSize(22, 22));
}

}  // namespace zedevid
