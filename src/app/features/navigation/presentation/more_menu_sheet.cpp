/*
 * Builds the bottom sheet as a title above a grid of tiles and returns it already opened. The
 * caller's callbacks move into one shared object, which the tile handlers keep alive after the
 * building function has returned. A press restores the tile's checked state, dismisses the sheet
 * and then runs the tile's action, which does nothing if its callback is empty. Without a theme
 * style the sheet gets neither style sheet nor icons, but its tiles still work.
 */
#include "app/features/navigation/presentation/more_menu_sheet.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/core/theme/app_theme_style.h"
#include "app/features/navigation/domain/navigation_texts.h"
#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/icons.h"
#include "app/core/widgets/modal_overlay.h"
#include "app/core/widgets/qt_text.h"

namespace zedevid {

namespace {


constexpr int kTileIconSize = 26;

// The colour's own alpha is ignored; opacity alone sets it, so 0.10 turns even an opaque colour
// into a faint tint.
QString moreMenuSheetRgba(Argb argb, double opacity) {
  const QColor c = toQColor(argb);
  return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(opacity);
}

}  // namespace

MoreMenuGridItem::MoreMenuGridItem(const QString& label, bool selected, bool badge, QWidget* parent)
    : QPushButton(buttonText(label), parent) {
  setCheckable(true);
  setChecked(selected);
  setProperty("role", QStringLiteral("moreTile"));
  setMinimumSize(140, 100);  // 1.4 times as wide as high
  // The badge is in no layout: it stays 14 pixels from the tile's top left corner, whatever the
  // tile's size.
  badge_ = new QLabel(this);
  badge_->setObjectName(QStringLiteral("moreBadge"));
  badge_->setFixedSize(8, 8);
  badge_->move(14, 14);
  badge_->setVisible(badge);
}

// isVisible() would be false until the sheet itself is on screen; isHidden() tells only whether
// the badge was switched off.
bool MoreMenuGridItem::badgeShown() const { return !badge_->isHidden(); }

ModalOverlay* showMoreMenuSheet(QWidget* host, const ScreenContext& context, std::optional<int> branch,
                                bool unreadWhatsNew, MoreMenuActions actions) {
  auto* sheet = new ModalOverlay(host, ModalOverlay::Placement::bottomSheet, 720);
  sheet->setObjectName(QStringLiteral("moreMenu"));
  const Language l = context.language;
  if (context.style != nullptr) {
    const auto& s = *context.style;
    // %2 and %6 occur more than once: %6, the primary colour, draws the checked tile's border and
    // text and also the badge.
    sheet->panel()->setStyleSheet(
        QStringLiteral("QFrame#modalPanel { background: %1; border: 1.5px solid %2; border-top-left-radius: 20px;"
                       " border-top-right-radius: 20px; }"
                       "QPushButton[role=\"moreTile\"] { background: %3; border: 1px solid %2; border-radius: 12px;"
                       " color: %4; }"
                       "QPushButton[role=\"moreTile\"]:checked { background: %5; border: 1.5px solid %6; color: %6; }"
                       "QLabel#moreBadge { background: %6; border-radius: 4px; }")
            .arg(moreMenuSheetRgba(s.surfaceContainerHigh, 1.0), moreMenuSheetRgba(s.borderSecondary, 1.0), moreMenuSheetRgba(s.surfaceDim, 1.0),
                 moreMenuSheetRgba(s.onSurfaceVariant, 1.0), moreMenuSheetRgba(s.primaryContainer, 0.10), moreMenuSheetRgba(s.primary, 1.0)));
  }
  auto* title = new QLabel(qs(navigation_texts::kMoreOptions.in(l)), sheet->panel());
  title->setObjectName(QStringLiteral("moreTitle"));
  applyTextStyle(title, TextStyle::titleMedium);
  sheet->content()->addWidget(title);
  auto* grid = new QGridLayout;
  grid->setSpacing(16);
  sheet->content()->addLayout(grid);

  auto shared = std::make_shared<MoreMenuActions>(std::move(actions));
  struct Tile {
    const char* name;
    Tr label;
    bool selected;
    bool badge;
    IconShape (*icon)();
    std::function<void()> act;
  };
  // An empty branch equals neither 4 nor 5, so no tile is then marked as selected.
  const Tile tiles[] = {
      {"moreVps", navigation_texts::kVps, branch == 4, false, vpsIcon, [shared] { if (shared->goBranch) shared->goBranch(4); }},
      {"moreSettings", navigation_texts::kSettings, branch == 5, false, settingsIcon, [shared] { if (shared->goBranch) shared->goBranch(5); }},
      {"moreConnectBroker", navigation_texts::kConnectBroker, false, false, connectBrokerIcon,
       [shared] { if (shared->push) shared->push("/broker-integration"); }},
      {"moreGuidedTour", navigation_texts::kGuidedTour, false, false, guidedTourIcon, [shared] { if (shared->startMainTour) shared->startMainTour(); }},
      {"moreWhatsNew", navigation_texts::kWhatsNew, false, unreadWhatsNew, whatsNewIcon, [shared] { if (shared->openWhatsNew) shared->openWhatsNew(); }},
  };
  int index = 0;
  for (const Tile& tile : tiles) {
    auto* item = new MoreMenuGridItem(qs(tile.label.in(l)), tile.selected, tile.badge, sheet->panel());
    item->setObjectName(QString::fromLatin1(tile.name));
    if (context.style != nullptr) {
      item->setIcon(makeIcon(tile.icon(), toQColor(context.style->onSurfaceVariant), toQColor(context.style->primary),
                             kTileIconSize));
      item->setIconSize(QSize(kTileIconSize, kTileIconSize));
    }
    // A tile shows its state; pressing it does not toggle that.
    QObject::connect(item, &QPushButton::clicked, sheet, [item, sheet, act = tile.act, selected = tile.selected] {
      // The click has already toggled the checkable button, so a selected tile is unchecked until
      // this line sets it back. act and selected are captured as copies because tiles is a local
      // array.
      item->setChecked(selected);
      sheet->dismiss();
      act();
    });
    // The quotient is the row and the remainder the column: index 3 goes to row 1, column 1, and
    // index 4 starts row 2.
    grid->addWidget(item, index / 2, index % 2);
    ++index;
  }
  sheet->open();
  return sheet;
}

}  // namespace zedevid
