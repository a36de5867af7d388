/*
 * Builds a modal yes-or-no dialog and reports its outcome through one callback. The tour type
 * picks the texts and the icon; the layout and the buttons are shared. The buttons all end in
 * accept or reject, so askToStartTour needs just the dialog's finished signal, which Escape raises
 * as well.
 */
#include "app/features/guided_tour/presentation/tour_prompt.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/icons.h"
#include "app/core/widgets/qt_text.h"

namespace zedevid {

namespace {
// The texts that differ between the two prompts; the later and cancel labels are shared and stand
// apart below.
struct TourPromptTexts {
  Tr title, message, confirm;
};
constexpr TourPromptTexts kMainPrompt{
    {"Interactive Guided Tour", "Visite guidée interactive", "Интерактивный тур"},
    {"Welcome to Zedevid! Would you like to take a short interactive guided tour to discover the interface and "
     "understand what each button does?",
     "Bienvenue sur Zedevid ! Souhaitez-vous suivre une courte visite guidée interactive pour découvrir "
     "l'interface et le rôle de chaque bouton ?",
     "Добро пожаловать в Zedevid! Хотите пройти короткий интерактивный тур, чтобы познакомиться с интерфейсом и "
     "узнать назначение каждой кнопки?"},
    {"Start Tour", "Démarrer la visite", "Начать тур"}};
constexpr TourPromptTexts kStrategyPrompt{
    {"Create Your First Strategy", "Créer votre première stratégie", "Создание первой стратегии"},
    {"Would you like to be guided step by step to configure your first algorithmic strategy (RSI indicator, "
     "candle duration, and trading sessions)?",
     "Souhaitez-vous être guidé pas à pas pour configurer votre première stratégie algorithmique (indicateur RSI, "
     "durée de bougie et plages horaires) ?",
     "Хотите пройти пошаговое руководство по настройке вашей первой алгоритмической стратегии (индикатор RSI, "
     "длительность свечи и торговые сессии)?"},
    {"Start Guide", "Démarrer le guide", "Начать руководство"}};
constexpr Tr kTourPromptLater{"Maybe Later", "Plus tard", "Позже"};
constexpr Tr kTourPromptCancel{"Cancel", "Annuler", "Отмена"};
}  // namespace

GuidedTourPromptDialog::GuidedTourPromptDialog(GuidedTourType type, const ScreenContext& context, QWidget* parent)
    : QDialog(parent) {
  const Language l = context.language;
  // A type other than mainNavigation gets the strategy prompt. The icon below is chosen by the
  // same test, so a new tour type has to be handled in both places.
  const TourPromptTexts& texts = type == GuidedTourType::mainNavigation ? kMainPrompt : kStrategyPrompt;
  const QColor primary = context.style ? toQColor(context.style->primary) : QColor(0x63, 0x66, 0xf1);
  const QColor muted = context.style ? toQColor(context.style->textMuted) : QColor(0x9c, 0xa3, 0xaf);
  setObjectName(QStringLiteral("tourPrompt"));
  setWindowTitle(qs(texts.title.in(l)));
  setModal(true);
  setMaximumWidth(440);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 22, 24, 20);
  column->setSpacing(12);

  auto* top = new QHBoxLayout;
  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("tourPromptIcon"));
  icon->setFixedSize(44, 44);
  icon->setAlignment(Qt::AlignCenter);
  QColor tint = primary;
  // The icon's background is the primary colour at 15% opacity; the HexArgb name carries that
  // alpha into the style sheet.
  tint.setAlphaF(0.15);
  icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;").arg(tint.name(QColor::HexArgb)));
  icon->setPixmap(renderIcon(type == GuidedTourType::mainNavigation ? guidedTourIcon() : strategyHubIcon(), primary, 24,
                             devicePixelRatioF()));
  top->addWidget(icon);
  top->addStretch(1);
  close_ = new QPushButton(this);
  close_->setObjectName(QStringLiteral("tourPromptClose"));
  close_->setFlat(true);
  close_->setIcon(makeIcon(closeIcon(), muted, 18));
  close_->setToolTip(qs(kTourPromptCancel.in(l)));
  // In a dialog, a focused auto-default button becomes the default that Enter presses. With this
  // off here and on the later button, the start button stays the default.
  close_->setAutoDefault(false);
  top->addWidget(close_, 0, Qt::AlignTop);
  column->addLayout(top);

  auto* title = new QLabel(qs(texts.title.in(l)), this);
  title->setObjectName(QStringLiteral("tourPromptTitle"));
  applyTextStyle(title, TextStyle::titleStrong);
  column->addWidget(title);
  auto* message = new QLabel(qs(texts.message.in(l)), this);
  message->setObjectName(QStringLiteral("tourPromptMessage"));
  message->setWordWrap(true);
  applyTextStyle(message, TextStyle::descriptionText);
  column->addWidget(message);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  dismiss_ = new QPushButton(qs(kTourPromptLater.in(l)), this);
  dismiss_->setObjectName(QStringLiteral("tourPromptNo"));
  dismiss_->setFlat(true);
  dismiss_->setAutoDefault(false);
  buttons->addWidget(dismiss_);
  confirm_ = new QPushButton(qs(texts.confirm.in(l)), this);
  confirm_->setObjectName(QStringLiteral("tourPromptYes"));
  confirm_->setProperty("filled", true);
  confirm_->setIcon(makeIcon(forwardArrowIcon(), Qt::white, 16));
  confirm_->setDefault(true);
  buttons->addWidget(confirm_);
  column->addLayout(buttons);

  connect(confirm_, &QPushButton::clicked, this, &QDialog::accept);
  connect(dismiss_, &QPushButton::clicked, this, &QDialog::reject);
  // The close button gives the same result as the later button, so the caller cannot tell them
  // apart.
  connect(close_, &QPushButton::clicked, this, &QDialog::reject);
}

void askToStartTour(QWidget* host, const ScreenContext& context, GuidedTourType type,
                    std::function<void(bool accepted)> answered) {
  // The dialog lives on the heap because open returns while it is still showing; it deletes itself
  // once it is closed.
  auto* dialog = new GuidedTourPromptDialog(type, context, host);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // Exactly one answer, whichever way the dialog goes (Escape rejects).
  auto once = std::make_shared<std::function<void(bool)>>(std::move(answered));
  // The dialog is also the connection's context, so the handler and the callback it holds are
  // released with the dialog.
  QObject::connect(dialog, &QDialog::finished, dialog, [once](int result) {
    // False after the first answer, and also when the caller passed an empty function, which would
    // throw if called.
    if (*once) {
      // The callback is moved out and the shared slot cleared before the call, so a callback that
      // leads back here finds nothing left to run.
      auto call = std::move(*once);
      *once = nullptr;
      call(result == QDialog::Accepted);
    }
  });
  // Shows the dialog without an event loop of its own, so the code after it runs at once and the
  // answer comes later through finished.
  dialog->open();
  // Focus is set after open, when the dialog is showing, so the start button has it from the
  // beginning and Space or Enter answers yes.
  dialog->confirmButton()->setFocus();
}

}  // namespace zedevid
