/*
 * Holds the interface texts, engine lookups, chip style and met-mark widgets that the builder's
 * widgets draw with. The lookups read the engine afresh at each call and store nothing. All of it
 * sits in an unnamed namespace, so each source file that includes the header gets its own copy,
 * and a MetMark made in one file is a different type from the MetMark of another. Static data
 * added here would likewise be separate in each file.
 */
#pragma once

// What the builder's panel, columns and cards share: the met marks and tiles, the texts and the chip style.
// Read only by their own files.

#include <QApplication>
#include <algorithm>
#include <initializer_list>
#include <QCheckBox>
#include <QComboBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/core/state/core_providers.h"
#include "app/core/widgets/busy_ring.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/strategy_editor/application/chart_hover_index.h"
#include "app/features/strategy_editor/domain/condition_presentation.h"
#include "app/features/strategy_editor/presentation/composite_condition_dialog.h"
#include "app/features/strategy_editor/presentation/met_tile.h"
#include "app/features/strategy_editor/presentation/row_swipe.h"
#include "app/features/strategy_editor/presentation/strategy_canvas_board.h"
#include "app/features/strategy_editor/domain/condition_summary_formatter.h"
#include "domain/conditions/composite_condition.h"
#include "domain/conditions/reason.h"
#include "domain/conditions/strategy_condition_parser.h"
#include "domain/core/enum_traits.h"
#include "domain/engine/trade_controller.h"

namespace zedevid {

namespace {

// Shows a composite row's met mark only while the row is wider than 100.
class MetMarkFit : public QObject {
 public:
  // Works by being created: it filters the row's events from then on and, as the row's child, is
  // destroyed with it. The mark's visibility stays as it was until the row's first resize.
  MetMarkFit(QWidget* row, QWidget* mark) : QObject(row), mark_(mark) { row->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    // Uses the new size carried by the event. The bound is strict: 101 shows the mark, 100 hides
    // it.
    if (event->type() == QEvent::Resize) mark_->setVisible(static_cast<QResizeEvent*>(event)->size().width() > 100);
    // The event is only watched; returning true would keep the row from handling its own resize.
    return false;
  }

 private:
  // Not owned, so the mark has to exist for as long as the row can still be resized.
  QWidget* mark_;
};

// The texts stand in the order English, French, Russian, and a new entry has to keep it, since the
// language is chosen by position. Being constexpr, they are ready before any code runs.
constexpr Tr kBpEditMode{"Edit Mode", "Mode édition", "Режим редактирования"};
constexpr Tr kBpDefaultComposites{"Default Composites", "Composites par défaut", "Условия по умолчанию"};
constexpr Tr kBpDefaultCompositesTip{"Add Reasons with Composite Conditions by default",
                                   "Ajouter les raisons avec des conditions composites par défaut",
                                   "Добавлять причины с составными условиями по умолчанию"};
// This text and the next share one button, which shows the one naming what a click would do.
constexpr Tr kBpEnableAll{"Enable all", "Tout activer", "Включить все"};
constexpr Tr kBpDisableAll{"Disable all", "Tout désactiver", "Отключить все"};
constexpr Tr kBpEnableAllTip{"Enable all reasons", "Activer toutes les raisons", "Включить все причины"};
constexpr Tr kBpInvertAll{"Invert all", "Tout inverser", "Инвертировать все"};
constexpr Tr kBpInvertAllTip{"Invert all reasons", "Inverser toutes les raisons", "Инвертировать все причины"};
constexpr Tr kBpNormal{"Normal (not inverted)", "Normal (non inversé)", "Обычный (не инвертирован)"};
constexpr Tr kBpInverted{"Inverted", "Inversé", "Инвертирован"};
constexpr Tr kBpBuyTitle{"Buy Conditions", "Conditions d'achat", "Условия покупки"};
constexpr Tr kBpSellTitle{"Sell Conditions", "Conditions de vente", "Условия продажи"};
constexpr Tr kBpCloseTitle{"Close Conditions", "Conditions de clôture", "Условия закрытия"};
constexpr Tr kBpBuy{"Buy", "Achat", "Купить"};
constexpr Tr kBpSell{"Sell", "Vente", "Продать"};
constexpr Tr kBpClose{"Close", "Clôture", "Закрыть"};
constexpr Tr kBpNoConditions{"No conditions", "Aucune condition", "Нет условий"};
constexpr Tr kBpDragHere{"Drag here or click Add below", "Glissez ici ou cliquez sur Ajouter ci-dessous",
                       "Перетащите сюда или нажмите «Добавить» ниже"};
// The trailing space is part of the text, so that a name can be put straight after it.
constexpr Tr kBpDropHere{"Drop here to move to ", "Déposez ici pour déplacer vers ", "Отпустите здесь для перемещения в "};
constexpr Tr kBpActive{"Active", "Actif", "Активно"};
constexpr Tr kBpInactive{"INACTIVE", "INACTIF", "НЕАКТИВЕН"};
constexpr Tr kBpAddReason{"Add Reason", "Ajouter une raison", "Добавить причину"};
constexpr Tr kBpAddingReason{"Adding Reason...", "Ajout de la raison...", "Добавление причины..."};
constexpr Tr kBpTemplates{"Templates", "Modèles", "Шаблоны"};
constexpr Tr kBpReasonName{"Reason Name", "Nom de la raison", "Название причины"};
constexpr Tr kBpEnable{"Enable", "Activer", "Включить"};
constexpr Tr kBpInversionType{"Inversion Type", "Type d'inversion", "Тип инверсии"};
constexpr Tr kBpDealTicket{"Deal Ticket", "Ticket de transaction", "Тикет сделки"};
constexpr Tr kBpDefaultTicket{"Default Ticket", "Ticket par défaut", "Тикет по умолчанию"};
constexpr Tr kBpDeleteReason{"Delete Reason", "Supprimer la raison", "Удалить причину"};
constexpr Tr kBpDeletingReason{"Deleting Reason...", "Suppression de la raison...", "Удаление причины..."};
constexpr Tr kBpDeleteReasonText{"Are you sure you want to delete this reason?",
                               "Êtes-vous sûr de vouloir supprimer cette raison ?",
                               "Вы уверены, что хотите удалить эту причину?"};
constexpr Tr kBpCancel{"Cancel", "Annuler", "Отмена"};
constexpr Tr kBpDelete{"Delete", "Supprimer", "Удалить"};
// Ends in a space in all three languages, like the drop hint, to leave room for what follows.
constexpr Tr kBpDeleteComposite{"Delete CompositeConditionWidget ", "Supprimer le widget de condition composite ",
                              "Удалить CompositeConditionWidget "};
constexpr Tr kBpDeleteCompositeText{"Are you sure you want to delete?", "Êtes-vous sûr de vouloir supprimer ?",
                                  "Вы уверены, что хотите удалить?"};
constexpr Tr kBpAddToClose{"Add To Close", "Ajouter à la clôture", "Добавить в условия закрытия"};
constexpr Tr kBpAddToCloseText{"Are you sure you want to add this condition to Close Conditions?",
                             "Êtes-vous sûr de vouloir ajouter cette condition aux conditions de clôture ?",
                             "Вы уверены, что хотите добавить это условие в условия закрытия?"};
constexpr Tr kBpDragTip{"Drag to move between Buy, Sell, or Close", "Glisser pour déplacer entre Achat, Vente ou Fermeture",
                      "Перетащите для перемещения между покупкой, продажей или закрытием"};
constexpr Tr kBpAddingComposite{"Adding Condition...", "Ajout de la condition...", "Добавление условия..."};
constexpr Tr kBpAddComposite{"Add Composite Condition", "Ajouter une condition composite", "Добавить составное условие"};

// The one way from a text to a QString here; the language is passed in at each call, so a label
// changes language only when its owner sets it again.
inline QString bpT(const Tr& text, Language l) { return qs(text.str(l)); }

// Any category other than buy or sell gets the close title.
inline const Tr& bpTitleOf(ReasonCategory c) {
  return c == ReasonCategory::buy ? kBpBuyTitle : c == ReasonCategory::sell ? kBpSellTitle : kBpCloseTitle;
}

// The list is handed on by reference and belongs to the engine, not to the caller. Categories
// other than buy and sell fall through to the close list, whereas bpCategoryActive() answers false
// for those beyond the three.
inline const std::vector<const Reason*>& bpListOf(const TradeController& engine, ReasonCategory c) {
  return c == ReasonCategory::buy ? engine.buyReasons() : c == ReasonCategory::sell ? engine.sellReasons() : engine.closeReasons();
}

// The colour is a style sheet colour such as #6366f1 and is used only when the chip is on, where
// one arg() fills both %1 places, border and background. Each result is a set of complete rules,
// so a caller can append more of its own, as the invert-all chip does.
inline QString bpChipStyle(bool on, const char* colour) {
  return on ? QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 12px; padding: 4px 10px; background: %1; "
                             "color: white; font-weight: 600; } QPushButton:disabled { background: rgba(128,128,128,0.3); }")
                  .arg(QString::fromLatin1(colour))
            : QStringLiteral("QPushButton { border: 1px solid rgba(128,128,128,0.5); border-radius: 12px; padding: 4px 10px; } "
                             "QPushButton:disabled { color: rgba(128,128,128,0.6); }");
}

// Indicator sources in the rows' summaries read as the add-indicator catalogue names them, in the
// screen's language; a name that is no known kind stays as stored.
inline ConditionSummaryFormatter::IndicatorTitle bpIndicatorTitles(Language language) {
  return ConditionSummaryFormatter::catalogueTitles(language);
}

// A composite row's met mark: a fixed size, so its glyph can change without laying the panel out
// again, and painted from its flag (green bold check, grey circle).
class MetMark : public QLabel {
 public:
  // Measured in bold because the met glyph is painted bold, and over both glyphs so that either
  // fits: advances of 9 and 11 would give a fixed width of 11 + 2 = 13.
  explicit MetMark(QWidget* parent) : QLabel(parent) {
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const int w = std::max(metrics.horizontalAdvance(QStringLiteral("\u2713")), metrics.horizontalAdvance(QStringLiteral("\u25CB")));
    setFixedSize(w + 2, metrics.height());
  }
  void setMet(bool met) {
    // The property is unset until the first call, so a first setMet(false) still sets the glyph
    // although met_ already is false. Later calls with the same value do nothing.
    if (property("met").isValid() && met_ == met) return;
    met_ = met;
    // Besides guarding the first call, the property lets the state be read from outside through
    // QObject, as met_ is private.
    setProperty("met", met);
    setText(met ? QStringLiteral("\u2713") : QStringLiteral("\u25CB"));
    update();
  }

 protected:
  // Replaces QLabel's own painting, so weight and colour come from met_ here; only the glyph is
  // still taken from the label's text.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QFont weight = font();
    weight.setBold(met_);
    painter.setFont(weight);
    // The alpha of 178 out of 255 draws the unmet circle at about 70 % opacity.
    painter.setPen(met_ ? QColor(0x22, 0xc5, 0x5e) : QColor(128, 128, 128, 178));
    painter.drawText(rect(), Qt::AlignCenter, text());
  }

 private:
  bool met_ = false;
};

// Judges the reason at bar 0. With an empty feed there is no such bar, so the answer is false and
// the reason is not asked.
inline bool bpMetNow(TradeController& engine, const Reason& reason) {
  if (engine.candlesFeed().length() == 0) return false;
  return reason.isMetAt(0);
}

// A category is active when the engine returns a condition met at bar 0, that is, a pointer that
// is not null. An empty feed counts as inactive, as in bpMetNow().
inline bool bpCategoryActive(TradeController& engine, ReasonCategory category) {
  if (engine.candlesFeed().length() == 0) return false;
  switch (category) {
    case ReasonCategory::buy:
      return engine.getBuyConditionMetAt(0) != nullptr;
    case ReasonCategory::sell:
      return engine.getSellConditionMetAt(0) != nullptr;
    case ReasonCategory::close:
      return engine.getCloseConditionMetAt(0) != nullptr;
    // Categories without a column of their own are never active.
    default:
      return false;
  }
}

// Narrow columns clip a control's text rather than widen the column past its width class.
inline void bpShrinkable(std::initializer_list<QWidget*> widgets) {
  // An explicit minimum width takes the place of the one a layout derives from the text, so a
  // button whose text needs 120 can be squeezed to 40. The preferred width stays the same, which
  // is what the panel measures when it arranges its pills.
  for (QWidget* w : widgets) w->setMinimumWidth(40);
}

}  // namespace

}  // namespace zedevid
