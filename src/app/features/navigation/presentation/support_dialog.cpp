/*
 * Builds the help dialog from top to bottom: a header with a close button, a status card and two
 * tiles, then opens and returns it. The caller's actions move into one shared object held by the
 * button handlers, so they outlive the building function. Links go through a small helper that
 * ignores the press if no opener was given. Opening a link leaves the dialog up, while the
 * walkthrough tile dismisses it before it navigates.
 */
#include "app/features/navigation/presentation/support_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/features/navigation/domain/navigation_texts.h"
#include "app/core/l10n/common_texts.h"
#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/icons.h"
#include "app/core/widgets/modal_overlay.h"
#include "app/core/widgets/qt_text.h"

namespace zedevid {

namespace {


// Only red, green and blue are taken from the colour; its own alpha is replaced by opacity. This
// lets one theme colour serve at several strengths, as outlineVariant does at 0.40 and 0.20.
QString supportDialogRgba(Argb argb, double opacity) {
  const QColor c = toQColor(argb);
  return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(opacity);
}

// The object name is what style sheets and child lookups match. Both tiles use the same names for
// their two labels, so a lookup for one of them has to start at its tile, not at the dialog.
QLabel* supportDialogText(const QString& value, const char* name, TextStyle style, QWidget* parent) {
  auto* label = new QLabel(value, parent);
  label->setObjectName(QString::fromLatin1(name));
  applyTextStyle(label, style);
  label->setWordWrap(true);
  return label;
}

// A tile: title and subtitle on the left, a mark on the right; the whole tile is one button.
// The title and subtitle wrap inside the tile: a button's own text would be cut at its edge.
QPushButton* tile(const char* name, const QString& title, const QString& subtitle, const QIcon& icon, QWidget* parent) {
  auto* button = new QPushButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setProperty("role", QStringLiteral("supportTile"));
  // The button has no text of its own, only child labels, so assistive tools need the title as its
  // accessible name.
  button->setAccessibleName(title);
  button->setMinimumHeight(56);
  auto* row = new QHBoxLayout(button);
  row->setContentsMargins(12, 10, 12, 10);
  row->setSpacing(12);
  auto* mark = new QLabel(button);
  mark->setPixmap(icon.pixmap(20, 20));
  mark->setFixedSize(20, 20);
  // The mark is added first and so leads the row. Top alignment keeps it beside the title when the
  // subtitle wraps over several lines.
  row->addWidget(mark, 0, Qt::AlignTop);
  auto* column = new QVBoxLayout;
  column->setSpacing(2);
  column->addWidget(supportDialogText(title, "supportTileTitle", TextStyle::titleSmall, button));
  column->addWidget(supportDialogText(subtitle, "supportTileSubtitle", TextStyle::descriptionText, button));
  row->addLayout(column, 1);
  // Sends hover and presses over the icon and labels to the button beneath. findChildren sees only
  // widgets that already exist, so this must come after the last label is added.
  for (QWidget* part : button->findChildren<QWidget*>()) part->setAttribute(Qt::WA_TransparentForMouseEvents);
  return button;
}

}  // namespace

// A space may not stand in a link, so the subject is written percent-encoded, with %20 for each
// space.
std::string supportMailLink() {
  return "mailto:" + std::string(kSupportAddress) + "?subject=Zedevid%20Support%20Request";
}

ModalOverlay* showSupportDialog(QWidget* host, const ScreenContext& context, SupportActions actions,
                                std::function<void()> closed) {
  auto* dialog = new ModalOverlay(host, ModalOverlay::Placement::centredDialog, 540);
  dialog->setObjectName(QStringLiteral("supportDialog"));
  dialog->setBackdropBlur(16);
  // Set before open(), so the callback is in place for however the dialog is closed.
  dialog->setOnClosed(std::move(closed));
  QFrame* panel = dialog->panel();
  const Language l = context.language;
  if (context.style != nullptr) {
    const auto& s = *context.style;
    // The seven arguments fill %1 to %7 in order, so a new colour in the middle shifts the numbers
    // after it. The tile rule matches the "role" property that tile() sets; the other rules match
    // object names.
    panel->setStyleSheet(
        QStringLiteral("QFrame#modalPanel { background: %1; border: 1px solid %2; border-radius: 16px; }"
                       "QFrame#statusCard { background: %3; border: none; border-radius: 12px; }"
                       "QLabel#statusDot { background: %4; border-radius: 4px; }"
                       "QPushButton[role=\"supportTile\"] { background: transparent; border: 1px solid %5;"
                       " border-radius: 12px; text-align: left; padding: 10px; }"
                       "QPushButton#checkStatus { background: %6; color: %7; border-radius: 8px; padding: 8px; }")
            .arg(supportDialogRgba(s.surface, 0.92), supportDialogRgba(s.outlineVariant, 0.40), supportDialogRgba(s.surfaceContainerHighest, 0.50),
                 supportDialogRgba(s.success, 1.0), supportDialogRgba(s.outlineVariant, 0.20), supportDialogRgba(filledButtonColor(s), 1.0), supportDialogRgba(s.onPrimary, 1.0)));
  }
  auto shared = std::make_shared<SupportActions>(std::move(actions));
  // Copied into the handlers below, each copy sharing ownership of the actions. An empty
  // openExternal makes the press do nothing.
  const auto open = [shared](const std::string& url) {
    if (shared->openExternal) shared->openExternal(url);
  };

  auto* header = new QHBoxLayout;
  // The icons are drawn with or without a theme style, so these colours need fallbacks: white for
  // primary and onSurface, black for onPrimary.
  const QColor primary = context.style != nullptr ? toQColor(context.style->primary) : QColor(Qt::white);
  const QColor onPrimary = context.style != nullptr ? toQColor(context.style->onPrimary) : QColor(Qt::black);
  const QColor onSurface = context.style != nullptr ? toQColor(context.style->onSurface) : QColor(Qt::white);
  auto* badge = new QLabel(panel);
  badge->setObjectName(QStringLiteral("supportIcon"));
  // Rendered for the panel's pixel ratio so that the icon stays sharp on scaled displays: 20
  // logical pixels at ratio 2 need 40 real ones.
  badge->setPixmap(renderIcon(helpIcon(), primary, 20, panel->devicePixelRatioF()));
  badge->setFixedSize(32, 32);
  badge->setAlignment(Qt::AlignCenter);
  // This tint is set on the label itself and not in the panel's style sheet, so it also appears
  // without a theme style, then from the white fallback.
  badge->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,0.12); border-radius: 8px;")
                           .arg(primary.red())
                           .arg(primary.green())
                           .arg(primary.blue()));
  header->addWidget(badge);
  auto* title = supportDialogText(qs(navigation_texts::kSupportDialogTitle.in(l)), "supportTitle", TextStyle::panelTitle, panel);
  // The title's stretch takes up the spare width and keeps the close button at the far end of the
  // row.
  header->addWidget(title, 1);
  auto* close = new QPushButton(panel);
  close->setIcon(makeIcon(closeIcon(), onSurface, 18));
  close->setIconSize(QSize(18, 18));
  close->setObjectName(QStringLiteral("supportClose"));
  close->setToolTip(qs(common_texts::kClose.in(l)));
  close->setFlat(true);
  // With the dialog as context object, Qt drops the connection when the dialog is destroyed, so
  // the captured pointer is not used after that.
  QObject::connect(close, &QPushButton::clicked, dialog, [dialog] { dialog->dismiss(); });
  header->addWidget(close);
  dialog->content()->addLayout(header);
  dialog->content()->addWidget(supportDialogText(qs(navigation_texts::kLead.in(l)), "supportLead", TextStyle::bodyMedium, panel));

  auto* card = new QFrame(panel);
  card->setObjectName(QStringLiteral("statusCard"));
  auto* cardColumn = new QVBoxLayout(card);
  auto* statusRow = new QHBoxLayout;
  auto* dot = new QLabel(card);
  dot->setObjectName(QStringLiteral("statusDot"));
  dot->setFixedSize(8, 8);
  statusRow->addWidget(dot);
  statusRow->addWidget(supportDialogText(qs(navigation_texts::kStatusHeading.in(l)), "statusHeading", TextStyle::titleMedium, card), 1);
  statusRow->addWidget(supportDialogText(qs(kServiceStatusHost), "statusHost", TextStyle::captionText, card));
  cardColumn->addLayout(statusRow);
  cardColumn->addWidget(supportDialogText(qs(navigation_texts::kStatusText.in(l)), "statusText", TextStyle::bodyMedium, card));
  auto* check = new QPushButton(qs(navigation_texts::kCheckStatus.in(l)), card);
  check->setObjectName(QStringLiteral("checkStatus"));
  check->setIcon(makeIcon(statusIcon(), onPrimary, 16));
  check->setIconSize(QSize(16, 16));
  QObject::connect(check, &QPushButton::clicked, dialog, [open] { open(std::string(kServiceStatusUrl)); });
  cardColumn->addWidget(check);
  dialog->content()->addWidget(card);

  auto* walkthrough = tile("walkthroughTile", qs(navigation_texts::kWalkthrough.in(l)), qs(navigation_texts::kWalkthroughText.in(l)),
                           makeIcon(guidedTourIcon(), primary, 20), panel);
  QObject::connect(walkthrough, &QPushButton::clicked, dialog, [dialog, shared] {
    // Dismissed first, so the walkthrough does not open behind the dialog.
    dialog->dismiss();
    if (shared->push) shared->push("/walkthrough");
  });
  dialog->content()->addWidget(walkthrough);
  auto* mail = tile("supportMailTile", qs(navigation_texts::kSupportChannel.in(l)), qs(kSupportAddress),
                    makeIcon(mailIcon(), primary, 20), panel);
  QObject::connect(mail, &QPushButton::clicked, dialog, [open] { open(supportMailLink()); });
  dialog->content()->addWidget(mail);
  dialog->open();
  return dialog;
}

}  // namespace zedevid
