/*
 * Builds the page that stands in for a screen that could not be built. Callers go through
 * buildBlockingErrorScreen, which tries the full incident page and, when its constructor throws a
 * std::exception, logs that and returns the plain page instead. Both pages read the language only
 * while they are constructed, so neither follows a later change of language.
 */
#include "app/core/widgets/blocking_error_screen.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/qt_text.h"
#include "domain/logging/app_log.h"

namespace zedevid {

namespace {

// The texts are positional: English, French, then Russian.
constexpr Tr kBlockingErrorScreenTitle{"Technical Incident Under Resolution", "Incident technique en cours de résolution",
                    "Устранение технического сбоя"};
constexpr Tr kAlerted{
    "The Zedevid engineering team has been automatically alerted with full diagnostic telemetry and is actively "
    "addressing the issue.",
    "L'équipe d'ingénierie de Zedevid a été automatiquement alertée avec une télémétrie diagnostique complète et "
    "résout activement le problème.",
    "Команда инженеров Zedevid автоматически получила оповещение с полными телеметрическими данными и уже устраняет "
    "проблему."};
constexpr Tr kSafe{"Your data, strategies, and open market positions are completely secure.",
                   "Vos données, stratégies et positions ouvertes sur le marché sont totalement sécurisées.",
                   "Ваши данные, стратегии и открытые рыночные позиции в полной безопасности."};
constexpr Tr kReload{"Reload Screen", "Recharger l'écran", "Перезагрузить экран"};
constexpr Tr kFallbackText{"Zedevid encountered an unexpected error.\nPlease reload the application.",
                           "Zedevid a rencontré une erreur inattendue.\nVeuillez recharger l'application.",
                           "В Zedevid произошла непредвиденная ошибка.\nПожалуйста, перезагрузите приложение."};

// Word wrap lets a long text fold inside the column's maximum width.
QLabel* label(const QString& text, TextStyle style, const QString& name, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  applyTextStyle(l, style);
  l->setObjectName(name);
  l->setWordWrap(true);
  return l;
}

}  // namespace

BlockingErrorScreen::BlockingErrorScreen(const Language* language, const AppThemeStyle* style,
                                         std::function<void()> onReload, QWidget* parent)
    : QWidget(parent) {
  const Language lang = language ? *language : Language::en;
  const AppThemeStyle& theme = style ? *style : obsidianHybridStyle();
  setObjectName(QStringLiteral("screen"));
  // Fixed here, so a right-to-left parent or application does not mirror the page.
  setLayoutDirection(Qt::LeftToRight);
  setAutoFillBackground(true);
  // Styled here, so the page looks the same wherever it is drawn.
  setStyleSheet(themeStyleSheet(theme));
  setPalette(widgetPalette(theme));

  auto* outer = new QVBoxLayout(this);
  outer->setAlignment(Qt::AlignCenter);
  auto* column = new QWidget(this);
  column->setMaximumWidth(540);
  auto* layout = new QVBoxLayout(column);
  layout->setSpacing(16);

  auto* badge = new QLabel(QStringLiteral("!"), column);
  badge->setObjectName(QStringLiteral("incidentBadge"));
  badge->setAlignment(Qt::AlignCenter);
  badge->setFixedSize(64, 64);
  // The radius is half the badge's fixed 64-pixel side, which makes the square a circle, so change
  // them together. The fill is the primary colour with its alpha replaced: the mask clears the top
  // byte and 0x1F sets it to 31 of 255, about 12 percent, so 0xFF3366CC becomes 0x1F3366CC.
  // HexArgb writes that alpha into the sheet; plain name() would drop it.
  badge->setStyleSheet(QStringLiteral("QLabel#incidentBadge { color: %1; background: %2; border: 2px solid %1;"
                                      " border-radius: 32px; font-size: 28px; font-weight: 700; }")
                           .arg(toQColor(theme.primary).name(), toQColor((theme.primary & 0x00FFFFFF) | 0x1F000000)
                                                                      .name(QColor::HexArgb)));
  layout->addWidget(badge, 0, Qt::AlignHCenter);

  auto* title = label(qs(kBlockingErrorScreenTitle.in(lang)), TextStyle::headlineMedium, QStringLiteral("incidentTitle"), column);
  title->setAlignment(Qt::AlignCenter);
  layout->addWidget(title);

  auto* card = new QFrame(column);
  card->setObjectName(QStringLiteral("card"));
  auto* cardLayout = new QVBoxLayout(card);
  cardLayout->addWidget(label(qs(kAlerted.in(lang)), TextStyle::bodyPrimary, QStringLiteral("incidentAlerted"), card));
  auto* divider = new QFrame(card);
  divider->setFrameShape(QFrame::HLine);
  cardLayout->addWidget(divider);
  auto* safe = label(qs(kSafe.in(lang)), TextStyle::captionText, QStringLiteral("incidentSafe"), card);
  cardLayout->addWidget(safe);
  layout->addWidget(card);

  auto* reload = new QPushButton(qs(kReload.in(lang)), column);
  reload->setObjectName(QStringLiteral("incidentReload"));
  // The callback moves into the connection, which ends with the button or the page. With an empty
  // callback a click does nothing; calling an empty std::function would throw.
  connect(reload, &QPushButton::clicked, this, [onReload = std::move(onReload)] {
    if (onReload) onReload();
  });
  layout->addWidget(reload, 0, Qt::AlignHCenter);
  outer->addWidget(column, 0, Qt::AlignCenter);
}

// Takes no style and sets no style sheet: one label on the built-in style's palette, so it leans
// on less than the incident page does.
FallbackErrorScreen::FallbackErrorScreen(const Language* language, QWidget* parent) : QWidget(parent) {
  const AppThemeStyle& theme = obsidianHybridStyle();
  setLayoutDirection(Qt::LeftToRight);
  // Without this a child widget lets its parent show through, and the Window colour set below
  // would not be painted.
  setAutoFillBackground(true);
  QPalette palette = widgetPalette(theme);
  palette.setColor(QPalette::Window, toQColor(theme.surfaceDim));
  setPalette(palette);
  auto* layout = new QVBoxLayout(this);
  auto* text = new QLabel(qs(kFallbackText.in(language ? *language : Language::en)), this);
  text->setObjectName(QStringLiteral("fallbackText"));
  text->setAlignment(Qt::AlignCenter);
  layout->addWidget(text);
}

QWidget* buildBlockingErrorScreen(const Language* language, const AppThemeStyle* style, std::function<void()> onReload,
                                  QWidget* parent) {
  // If the constructor throws, the QWidget base is destroyed with the children made so far, so no
  // half-built page stays under the parent. An exception of another type, or one from the fallback
  // page, reaches the caller.
  try {
    return new BlockingErrorScreen(language, style, std::move(onReload), parent);
  } catch (const std::exception& e) {
    AppLog::e("Blocking error screen failed to build", "BlockingErrorScreen", std::string(e.what()));
    // onReload has been moved from by now; the fallback page has no button that would need it.
    return new FallbackErrorScreen(language, parent);
  }
}

}  // namespace zedevid
