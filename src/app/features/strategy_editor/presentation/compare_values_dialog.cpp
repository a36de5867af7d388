/*
 * Edits a condition that compares two values, with the working state held by a controller in the
 * provider container rather than in the widgets. A widget reports an edit to the controller, whose
 * state change redraws the preview through the listener. The two source editors and the operator
 * buttons are rebuilt from that state only when an edit asks for it, and then through a queued
 * call, because the widget that sent the signal is among those removed. Edits typed into a
 * source's text field update the state without such a rebuild, except in the custom shift field.
 * The result is built from the controller after Save, while the dialog still holds its
 * subscription.
 */
#include "app/features/strategy_editor/presentation/compare_values_dialog.h"

#include <QComboBox>
#include <algorithm>
#include <QFontMetrics>
#include <QFrame>
#include <functional>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/core/widgets/icons.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/strategy_editor/application/indicator_source_fields.h"
#include "app/features/strategy_editor/application/value_when_source_controller.h"
#include "app/features/strategy_editor/domain/condition_presentation.h"
#include "app/features/strategy_editor/presentation/base_parameters_dialog.h"
#include "app/features/strategy_editor/presentation/strategy_properties_sections.h"
#include "domain/candles/resolution.h"
#include "domain/conditions/compare_operator.h"
#include "domain/conditions/reason.h"
#include "domain/core/enum_traits.h"
#include "domain/core/text.h"
#include "domain/engine/indicators_handler.h"
#include "domain/engine/trade_controller.h"
#include "domain/indicators/indicator.h"

namespace zedevid {

namespace {

// An operator's symbol over its label; the label is cut with an ellipsis to the button's width.
class OperatorButton : public QPushButton {
 public:
  OperatorButton(QString symbol, QString label, QWidget* parent)
      : QPushButton(parent), symbol_(std::move(symbol)), label_(std::move(label)) {
    // Gives the button a text before its first resize event arrives.
    refit();
  }

 protected:
  // Cuts the label anew for each width. It starts from the stored full label, so a button that
  // grows gets its lost letters back.
  void resizeEvent(QResizeEvent* event) override {
    QPushButton::resizeEvent(event);
    refit();
  }

 private:
  void refit() {
    // The theme draws button text bold and pads it: measured so, with room to spare.
    QFont bold = font();
    bold.setBold(true);
    // Leaves 44 pixels for padding and frame, and at least 8 for the text so that a very narrow
    // button never asks for a negative width. A button 110 wide gives its label 66; one 40 wide
    // gives 8.
    const int room = std::max(8, width() - 44);
    setText(symbol_ + QStringLiteral("\n") + QFontMetrics(bold).elidedText(label_, Qt::ElideRight, room));
  }
  // Symbol and label are kept apart and whole, since the button's own text holds the cut form and
  // could not be widened again.
  QString symbol_;
  QString label_;
};

// Picks one of three UTF-8 texts; a language other than French or Russian gets the English one.
QString cvText(Language l, const char* en, const char* fr, const char* ru) {
  return QString::fromUtf8(l == Language::fr ? fr : l == Language::ru ? ru : en);
}

// What one operator button shows, sets and is called. The symbol is UTF-8, as two of them are
// arrows outside ASCII.
struct OperatorButtonSpec {
  const char* symbol;
  const char* en;
  const char* fr;
  const char* ru;
  CompareOperator op;
  const char* objectName;
};
// The order here is the order on screen. The operators isNull and isNotNull have no entry, so when
// the state holds one of them no button is checked.
constexpr OperatorButtonSpec kOperatorButtons[] = {
    {">", "Greater Than", "Supérieur à", "Больше чем", CompareOperator::greaterThan, "compareOpGreater"},
    {"<", "Less Than", "Inférieur à", "Меньше чем", CompareOperator::lessThan, "compareOpLess"},
    {">=", "Greater or Equal", "Supérieur ou égal", "Больше или равно", CompareOperator::greaterThanOrEqual, "compareOpGreaterOrEqual"},
    {"<=", "Less or Equal", "Inférieur ou égal", "Меньше или равно", CompareOperator::lessThanOrEqual, "compareOpLessOrEqual"},
    {"==", "Equal To", "Égal à", "Равно", CompareOperator::equal, "compareOpEqual"},
    {"\u2197", "Crosses Above", "Croise au-dessus", "Пересекает снизу вверх", CompareOperator::crossover, "compareOpCrossover"},
    {"\u2198", "Crosses Below", "Croise en dessous", "Пересекает сверху вниз", CompareOperator::crossunder, "compareOpCrossunder"},
};

// One kind of value source with its label in three languages. The key is not shown; it is the name
// by which the selector, sourceKey and defaultSourceOf refer to the same kind.
struct SourceTypeSpec {
  const char* key;
  const char* en;
  const char* fr;
  const char* ru;
};
// The keys must match those sourceKey returns and defaultSourceOf accepts. A key known only here
// would show a chip that is never checked and does nothing when clicked.
constexpr SourceTypeSpec kSourceTypes[] = {
    {"Candle", "Market Price", "Prix du marché", "Рыночная цена"},
    {"Indicator", "Indicator", "Indicateur", "Индикатор"},
    {"Static", "Fixed Number", "Nombre fixe", "Фиксированное число"},
    {"Trade", "Open Trade", "Position ouverte", "Открытая сделка"},
    {"ValueWhen", "ValueWhen", "ValueWhen", "ValueWhen"},
};

// A key that matches none of the tests gets the last icon; among the keys above that is
// "ValueWhen".
IconShape sourceTypeIcon(std::string_view key) {
  if (key == "Candle") return candleIcon();
  if (key == "Indicator") return indicatorIcon();
  if (key == "Static") return numberIcon();
  if (key == "Trade") return portfolioIcon();
  return backtesterIcon();
}

// The five source types: one full-width segmented control from 500 wide (a tap on the chosen
// segment changes nothing), wrapping chips 8 apart below it (every tap reports its key).
class SourceTypeSelector : public QWidget {
 public:
  static constexpr int kSegmentedFrom = 500;
  static constexpr int kChipSpacing = 8;
  static constexpr int kIconSize = 14;

  // Makes one button per kind and leaves their placing to the resize event, because the form
  // depends on the width. The chosen callback gets the key alone; building a source from it is the
  // caller's part.
  SourceTypeSelector(const QString& prefix, const std::string& current, Language l, std::function<void(const std::string&)> chosen,
                     QWidget* parent)
      : QWidget(parent), current_(current), chosen_(std::move(chosen)) {
    setObjectName(prefix + QStringLiteral("TypeSelector"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a layout would not ask heightForWidth, and chips that wrap to a second row
    // would be cut off.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    for (const auto& type : kSourceTypes) {
      auto* button = new QPushButton(cvText(l, type.en, type.fr, type.ru), this);
      button->setObjectName(prefix + QStringLiteral("Type") + QString::fromLatin1(type.key));
      // The dialog's style sheet selects on this property to give the chips narrower padding and a
      // smaller font.
      button->setProperty("typeChip", true);
      // Taken from the full label now, because the segmented form may later cut the text of the
      // button.
      button->setToolTip(button->text());
      icons_.push_back(makeIcon(sourceTypeIcon(type.key), button->palette().color(QPalette::ButtonText), kIconSize));
      button->setIcon(icons_.back());
      button->setIconSize(QSize(kIconSize, kIconSize));
      button->setCheckable(true);
      button->setChecked(current == type.key);
      const std::string key = type.key;
      connect(button, &QPushButton::clicked, this, [this, button, key] {
        // The click has already flipped the checkable button to unchecked, so the chosen segment
        // is checked again before leaving. In the wrapped form this test is skipped, and a tap on
        // the current kind is reported like the others.
        if (segmented_ && key == current_) {
          button->setChecked(true);
          return;
        }
        if (chosen_) chosen_(key);
      });
      // buttons_, labels_ and icons_ are filled in step and share one index; the measuring and
      // placing below rely on that.
      buttons_.push_back(button);
      labels_.push_back(button->text());
    }
  }
  bool segmented() const { return segmented_; }
  bool hasHeightForWidth() const override { return true; }
  // Passing false makes arrange measure only. A layout may ask for many widths before it settles,
  // and none of those questions may move a button.
  int heightForWidth(int width) const override { return arrange(width, false); }
  QSize sizeHint() const override { return {kSegmentedFrom, arrange(kSegmentedFrom, false)}; }
  // The narrowest useful width is that of the widest single chip with its whole label; the height
  // is what the wrapping needs at that width.
  QSize minimumSizeHint() const override {
    int widest = 0;
    for (std::size_t i = 0; i < buttons_.size(); ++i) widest = std::max(widest, fullHint(i));
    return {widest, arrange(widest, false)};
  }

 protected:
  // The one place where the buttons are really moved, relabelled and styled. The "segmented"
  // property repeats the same width test for whoever inspects the widget from outside.
  void resizeEvent(QResizeEvent*) override {
    arrange(width(), true);
    setProperty("segmented", width() >= kSegmentedFrom);
  }

 private:
  // The button's width with its whole label, whatever it shows now.
  // With or without its icon, whichever it shows now (a push button gives an icon its size and 4).
  int fullHint(std::size_t i, bool withIcon = true) const {
    auto* b = buttons_[i];
    const QFontMetrics fm = b->fontMetrics();
    const int iconRoom = kIconSize + 4;
    // Takes the shown text out of the hint and puts the full label in, then does the same with the
    // icon's room of 18. With a hint of 90, a cut text 40 wide, a full label 70 wide and the icon
    // showing, the result is 120 with the icon and 102 without. Using the bare hint would make a
    // cut label look as if it fitted.
    return b->sizeHint().width() - fm.horizontalAdvance(b->text()) + fm.horizontalAdvance(labels_[i]) -
           (b->icon().isNull() ? 0 : iconRoom) + (withIcon ? iconRoom : 0);
  }
  // The tallest button sets the height of each row, so chips in a row line up.
  int rowHeight() const {
    int h = 0;
    for (auto* b : buttons_) h = std::max(h, b->sizeHint().height());
    return h;
  }
  // Returns the height needed at a width and, with apply set, also places the buttons. Measuring
  // and placing share this one path so that the height promised to the layout is the one used.
  int arrange(int width, bool apply) const {
    const int h = rowHeight();
    if (width >= kSegmentedFrom) {
      if (apply) place(width, h);
      return h;
    }
    int x = 0, y = 0;
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
      const int w = std::min(width, fullHint(i));
      // Starts a new row when the chip would cross the right edge. At width 300 with chips of 120,
      // 110 and 90, the second starts at 128 and the third would run from 246 to 336, so it moves
      // to the next row. With rows 28 high that row starts at 36 and the returned height is 64.
      if (x > 0 && x + w > width) {
        x = 0;
        y += h + kChipSpacing;
      }
      if (apply) {
        // Undoes what the segmented form may have done to the button: a removed icon, a cut label
        // and a place in the row.
        buttons_[i]->setIcon(icons_[i]);
        buttons_[i]->setText(labels_[i]);
        buttons_[i]->setProperty("segment", QString());
        buttons_[i]->setGeometry(x, y, w, h);
      }
      x += w + kChipSpacing;
    }
    if (apply) restyle(false);
    return y + h;
  }
  // The segments share the width: each gets its label's width and an equal share of what is left;
  // when the labels do not fit, each is cut with an ellipsis in proportion.
  void place(int width, int h) const {
    // Holds each button's wanted width, with or without icons depending on the last measure; total
    // is their sum. The widths handed out below are computed from this pair, so both are always
    // refilled together.
    std::vector<int> hints;
    int total = 0;
    auto measure = [&](bool withIcons) {
      hints.clear();
      total = 0;
      for (std::size_t i = 0; i < buttons_.size(); ++i) {
        hints.push_back(fullHint(i, withIcons));
        total += hints.back();
      }
    };
    // The icons give way before the labels do (the Russian labels need the whole row).
    measure(true);
    // Dropping five icons saves 90 pixels. Labels needing 640 with icons do not fit 580, but need
    // only 550 without them, so they stay whole. If the first measure fits, the icons stay.
    const bool withIcons = total <= width;
    if (!withIcons) measure(false);
    for (std::size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->setIcon(withIcons ? icons_[i] : QIcon());
    const int n = static_cast<int>(buttons_.size());
    int x = 0;
    for (int i = 0; i < n; ++i) {
      // When all fit, the spare width is split evenly: 580 less 550 gives each of five segments 6
      // more. When they do not, each shrinks by the same ratio: a hint of 150 out of 700 gets 120
      // at width 560.
      int w = total <= width ? hints[i] + (width - total) / n : hints[i] * width / std::max(1, total);
      // Integer division loses a few pixels; the last segment takes them, so the row ends exactly
      // at the right edge.
      if (i == n - 1) w = width - x;
      auto* b = buttons_[static_cast<std::size_t>(i)];
      // The hint less its label is what frame, padding and icon need; the rest of the segment is
      // left for text. The floor of 0 covers a segment narrower than its own frame.
      const int room = std::max(0, w - (hints[static_cast<std::size_t>(i)] - b->fontMetrics().horizontalAdvance(labels_[static_cast<std::size_t>(i)])));
      b->setText(b->fontMetrics().elidedText(labels_[static_cast<std::size_t>(i)], Qt::ElideRight, room));
      b->setProperty("segment", i == 0 ? QStringLiteral("first") : i == n - 1 ? QStringLiteral("last") : QStringLiteral("middle"));
      b->setGeometry(x, 0, w, h);
      x += w;
    }
    // Must come after the loop, because the rounded corners depend on the "segment" property set
    // there.
    restyle(true);
  }
  // Setting a style sheet makes Qt restyle the button, so it is done only when the form changes. A
  // resize within the same form returns at once.
  void restyle(bool segmented) const {
    // segmented_ starts false, which is also the value for chips. Without styled_ the first layout
    // as chips would look unchanged and the buttons would stay unstyled.
    if (segmented_ == segmented && styled_) return;
    segmented_ = segmented;
    styled_ = true;
    for (auto* b : buttons_) {
      const QString edge = b->property("segment").toString();
      const QString radius = edge == QStringLiteral("first")  ? QStringLiteral("border-top-left-radius: 8px; border-bottom-left-radius: 8px;")
                             : edge == QStringLiteral("last") ? QStringLiteral("border-top-right-radius: 8px; border-bottom-right-radius: 8px;")
                                                              : QString();
      b->setStyleSheet(segmented ? QStringLiteral("QPushButton { border: 1px solid rgba(128,128,128,110); border-radius: 0px; %1 padding: 6px 4px; }"
                                                  " QPushButton:checked { background: rgba(99,102,241,70); border: 1px solid palette(highlight); }")
                                       .arg(radius)
                                 : QStringLiteral("QPushButton { border: 1px solid rgba(128,128,128,110); border-radius: 14px; padding: 4px 10px; }"
                                                  " QPushButton:checked { background: rgba(99,102,241,90); border: 2px solid palette(highlight); }"));
    }
  }

  // The kind the selector was built with; it is not updated on a click. A reported change leads to
  // a rebuild of the side, which makes a new selector with the new kind.
  std::string current_;
  std::function<void(const std::string&)> chosen_;
  std::vector<QPushButton*> buttons_;
  std::vector<QString> labels_;
  std::vector<QIcon> icons_;
  // These two are mutable because arrange is const, as heightForWidth has to be, yet also does the
  // real placing.
  mutable bool segmented_ = false;
  mutable bool styled_ = false;
};

// Names the kind of a source by its dynamic type, in the keys of the table above. Static is the
// fallback and not tested for, so a source of a type not listed here would also show as a fixed
// number.
std::string sourceKey(const ValueSource& source) {
  if (dynamic_cast<const CandleValueSource*>(&source)) return "Candle";
  if (dynamic_cast<const IndicatorValueSource*>(&source)) return "Indicator";
  if (dynamic_cast<const TradeValueSource*>(&source)) return "Trade";
  if (dynamic_cast<const ValueWhenSource*>(&source)) return "ValueWhen";
  return "Static";
}

// Testing for null needs only the first value, so neither the preview nor the form shows a second
// one for these operators.
bool hidesTarget(CompareOperator op) { return op == CompareOperator::isNull || op == CompareOperator::isNotNull; }

// One piece of the preview's rule. The emphasised form, used for the operator, stands out in
// orange between the grey values.
QLabel* tag(const QString& text, QWidget* parent, const QString& objectName, bool emphasised) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(objectName);
  label->setStyleSheet(emphasised ? QStringLiteral("padding: 3px 8px; border-radius: 8px; background: rgba(249,115,22,60); font-weight: 600;")
                                  : QStringLiteral("padding: 3px 8px; border-radius: 8px; background: rgba(128,128,128,50);"));
  return label;
}

// The shift of a candle or indicator read: three fixed entries and a custom one with its field.
QWidget* shiftSelector(std::int64_t offset, Language l, std::function<void(std::int64_t)> changed, QWidget* parent,
                       const QString& objectName) {
  auto* box = new QWidget(parent);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  auto* list = new QComboBox(box);
  list->setObjectName(objectName);
  list->addItem(cvText(l, "Current Candle (Live)", "Bougie actuelle (en direct)", "Текущая свеча (в реальном времени)"));
  list->addItem(cvText(l, "Previous Candle (Closed)", "Bougie précédente (clôturée)", "Предыдущая свеча (закрытая)"));
  list->addItem(cvText(l, "2 Candles Ago", "Il y a 2 bougies", "2 свечи назад"));
  // For offsets 0 to 2 the offset is also the list index. Anything else, negative offsets
  // included, selects the fourth entry: an offset of 7 makes that entry read as the shift label
  // followed by ": 7" and adds a field holding 7.
  const bool fixed = offset >= 0 && offset <= 2;
  const QString shiftLabel = cvText(l, "Candle Offset (Shift Back)", "Décalage de bougie (recul)", "Смещение свечи (сдвиг назад)");
  list->addItem(fixed ? cvText(l, "Custom Shift...", "Décalage personnalisé...", "Пользовательское смещение...")
                      : shiftLabel + QStringLiteral(": ") + QString::number(offset));
  list->setCurrentIndex(fixed ? static_cast<int>(offset) : 3);
  // The activated signal comes from the user's choice alone, so setting the index above reports
  // nothing. The first three entries report their index as the offset.
  QObject::connect(list, qOverload<int>(&QComboBox::activated), box, [offset, changed](int index) {
    if (index < 3) return changed(index);
    // Choosing the custom entry from a fixed one starts at 3, the smallest offset without an entry
    // of its own. If the offset is already above 2, the choice changes nothing.
    if (offset <= 2) changed(3);
  });
  row->addWidget(list, 1);
  if (!fixed) {
    auto* custom = new QLineEdit(QString::number(offset), box);
    custom->setObjectName(objectName + QStringLiteral("Custom"));
    custom->setToolTip(shiftLabel);
    custom->setMaximumWidth(80);
    QObject::connect(custom, &QLineEdit::textEdited, box, [changed](const QString& text) {
      // Text that does not read as a whole number, or reads as a negative one, is not reported, so
      // the last offset stands.
      const auto value = readTypedWholeNumber(toStd(text));
      if (value && *value >= 0) changed(*value);
    });
    row->addWidget(custom);
  }
  return box;
}

}  // namespace

// Gives a new source with starting values for a kind. A key it does not know yields null, which
// the caller has to test.
std::unique_ptr<ValueSource> CompareValuesDialog::defaultSourceOf(const std::string& key, const TradeController* engine) {
  if (key == "Static") return std::make_unique<StaticValueSource>(0.0);
  if (key == "Candle") return std::make_unique<CandleValueSource>("close", 0);
  if (key == "Trade") return std::make_unique<TradeValueSource>("takeProfit");
  if (key == "ValueWhen") {
    // Names the first buy condition, else the first sell condition. Without an engine, or with one
    // that has neither, the name stays empty.
    std::string condition;
    if (engine && !engine->buyReasons().empty()) condition = engine->buyReasons().front()->reason();
    else if (engine && !engine->sellReasons().empty()) condition = engine->sellReasons().front()->reason();
    return std::make_unique<ValueWhenSource>(std::make_unique<CandleValueSource>("close", 0), condition, 0, 100);
  }
  if (key == "Indicator") {
    // Starts with the engine's first indicator and that indicator's first curve, or a curve called
    // "value" if it lists none.
    if (engine) {
      const auto view = engine->indicatorsHandler().view();
      if (!view.empty()) {
        const auto curves = view.front()->availableCurveNames();
        return std::make_unique<IndicatorValueSource>(view.front()->name(), view.front()->id(),
                                                      curves.empty() ? "value" : curves.front(), 0);
      }
    }
    // Reached without an engine or with one that has no indicators. The source is a placeholder:
    // in that case the editor shows a notice instead of the indicator fields.
    return std::make_unique<IndicatorValueSource>(IndicatorName::macd, 0, "macd", 0);
  }
  return nullptr;
}

// Builds the parts that stay for the dialog's life and leaves sides_ empty for renderSides. The
// condition is copied into the provider's key, while the engine is kept as a plain pointer and
// must outlive the dialog.
CompareValuesDialog::CompareValuesDialog(ProviderContainer& container, const TradeController* engine,
                                         const AtomicConditionsString& condition, Language language, QWidget* parent)
    : QDialog(parent), container_(container), engine_(engine), language_(language),
      provider_(compareValuesControllerProvider({std::make_shared<const AtomicConditionsString>(condition), engine})) {
  setObjectName("compareValuesDialog");
  // The chosen type chip and operator stand out; narrow chips keep their whole label readable.
  setStyleSheet(QStringLiteral("QPushButton:checked { border: 2px solid palette(highlight); background: rgba(99,102,241,60); }"
                               "QPushButton[typeChip=\"true\"] { padding: 4px 2px; font-size: 12px; }"));
  const Language l = language;
  setWindowTitle(cvText(l, "Compare Values", "Comparer les valeurs", "Сравнение значений"));
  auto* outer = new QVBoxLayout(this);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Made without a parent; the scroll area takes ownership in setWidget further down.
  auto* content = new QWidget;
  content->setObjectName("compareValuesContent");
  // A fixed width suits a scroll area that never scrolls sideways: long texts wrap within 580
  // pixels instead of widening the page.
  content->setFixedWidth(580);
  auto* column = new QVBoxLayout(content);
  auto* title = new QLabel(QStringLiteral("<b>%1</b><br>%2").arg(
                               windowTitle().toHtmlEscaped(),
                               cvText(l, "Trigger when market price, indicators, or values cross or reach a threshold.",
                                      "Se déclenche lorsque le prix du marché, les indicateurs ou les valeurs croisent ou atteignent un seuil.",
                                      "Срабатывает, когда рыночная цена, индикаторы или значения пересекают либо достигают порогового уровня.")
                                   .toHtmlEscaped()),
                           content);
  title->setWordWrap(true);
  column->addWidget(title);

  auto* preview = new QFrame(content);
  preview->setObjectName("comparePreview");
  preview->setStyleSheet(QStringLiteral("#comparePreview { border: 1px solid rgba(128,128,128,90); border-radius: 8px; }"));
  auto* previewColumn = new QVBoxLayout(preview);
  previewColumn->addWidget(new QLabel(cvText(l, "Live Rule Preview", "Aperçu de la règle en direct",
                                             "Предпросмотр правила в реальном времени"),
                                      preview));
  // Keeps its horizontal layout for good; renderPreview empties and refills it and casts it back
  // to this type.
  tags_ = new QWidget(preview);
  new QHBoxLayout(tags_);
  tags_->layout()->setContentsMargins(0, 0, 0, 0);
  previewColumn->addWidget(tags_);
  sentence_ = new QLabel(preview);
  sentence_->setObjectName("compareSentence");
  sentence_->setWordWrap(true);
  previewColumn->addWidget(sentence_);
  column->addWidget(preview);

  column->addWidget(new QLabel(cvText(l, "Condition Name", "Nom de la condition", "Название условия"), content));
  // Lives outside sides_, so a rebuild of the sources does not take away the text being typed or
  // the cursor. A condition without a label of its own starts blank.
  name_ = new QLineEdit(qs(condition.customLabel().value_or("")), content);
  name_->setObjectName("compareName");
  // textEdited fires for typing and not for setText, so only the user's changes reach the
  // controller.
  connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
    controller().updateCustomLabel(toStd(text));
  });
  column->addWidget(name_);

  // Holder of the two source editors and the operator picker. Its content is thrown away and
  // rebuilt as a whole, while the widgets around it stay.
  sides_ = new QWidget(content);
  sidesColumn_ = new QVBoxLayout(sides_);
  sidesColumn_->setContentsMargins(0, 0, 0, 0);
  column->addWidget(sides_);
  auto* divider = new QFrame(content);
  divider->setFrameShape(QFrame::HLine);
  column->addWidget(divider);
  auto* advancedRow = new QHBoxLayout;
  auto* advanced = new QPushButton(QStringLiteral("\u2699 ") + cvText(l, "Advanced Properties", "Propriétés avancées", "Расширенные свойства"),
                                   content);
  advanced->setObjectName("compareAdvanced");
  advanced->setFlat(true);
  connect(advanced, &QPushButton::clicked, this, [this] {
    // The record as it stands at the tap; nothing changes on Cancel.
    if (auto result = showBaseParametersDialog(this, BaseConditionParameters::of(*state().currentCondition), language_)) {
      // No redraw is called for here: the change of state reaches the listener, and renderPreview
      // renews the badges.
      controller().updateAdvancedParameters(*result);
    }
  });
  advancedRow->addWidget(advanced);
  badges_ = new ConditionAdvancedBadges(content);
  advancedRow->addWidget(badges_, 1);
  column->addLayout(advancedRow);
  column->addStretch();
  scroll->setWidget(content);
  outer->addWidget(scroll);

  auto* actions = new QHBoxLayout;
  actions->addStretch();
  auto* cancel = new QPushButton(cvText(l, "Cancel", "Annuler", "Отмена"), this);
  cancel->setObjectName("compareCancel");
  save_ = new QPushButton(cvText(l, "Save", "Enregistrer", "Сохранить"), this);
  save_->setObjectName("compareSave");
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(save_, &QPushButton::clicked, this, &QDialog::accept);
  actions->addWidget(cancel);
  actions->addWidget(save_);
  outer->addLayout(actions);
  resize(630, 760);

  // The entry lives while the dialog watches it; each change redraws the preview.
  watching_ = container_.listen(
      provider_, [this](const CompareValuesState*, const CompareValuesState&) { renderPreview(); }, false);
  // Both parts are drawn once by hand. After that the listener takes care of the preview, whereas
  // the sides are redrawn only on request, since a rebuild on each state change would replace a
  // text field in the middle of typing.
  renderPreview();
  renderSides();
}

// Looks the notifier up at each call and keeps no pointer to its state, so a caller sees the
// current values.
const CompareValuesState& CompareValuesDialog::state() const {
  return container_.notifier(provider_).state();
}

CompareValuesController& CompareValuesDialog::controller() { return container_.notifier(provider_); }

// Shows the current state as tags, a sentence, a suggested name and badges. It rebuilds the tags
// from nothing but only sets text on the lasting widgets, so it may run at each keystroke.
void CompareValuesDialog::renderPreview() {
  const CompareValuesState& s = state();
  auto* row = static_cast<QHBoxLayout*>(tags_->layout());
  while (auto* item = row->takeAt(0)) {
    delete item->widget();  // tags send nothing: gone at once
    delete item;
  }
  row->addWidget(tag(qs(s.source1Label), tags_, QStringLiteral("compareTagSource1"), false));
  row->addWidget(tag(qs(compareOperatorSymbol(s.op)), tags_, QStringLiteral("compareTagOperator"), true));
  if (!hidesTarget(s.op)) row->addWidget(tag(qs(s.source2Label), tags_, QStringLiteral("compareTagSource2"), false));
  row->addStretch();
  // Tags made while the dialog is on screen start hidden; the first call runs before that, where
  // showing them does no harm.
  for (auto* label : tags_->findChildren<QLabel*>()) label->show();
  sentence_->setText(qs(s.humanSentence));
  // The automatic label is only a hint, visible while the name field is blank; it never overwrites
  // a typed name.
  name_->setPlaceholderText(qs(s.autoLabel));
  if (badges_) badges_->showFor(BaseConditionParameters::of(*s.currentCondition), language_);
}

// Throws the editors and the picker away and builds them from the current state. Signal handlers
// of those widgets must not call it directly but queue it, since it removes the very widget whose
// handler is running.
void CompareValuesDialog::renderSides() {
  const CompareValuesState& s = state();
  while (auto* item = sidesColumn_->takeAt(0)) {
    if (auto* w = item->widget()) {
      // Detaching takes the old widget off the screen and out of name searches at once, so it
      // cannot be confused with its successor of the same name. The actual deletion waits for the
      // event loop, in case something still uses it.
      w->setParent(nullptr);
      w->deleteLater();
    }
    delete item;
  }
  const Language l = language_;
  // The order of adding is the order of reading: first value, operator, then the target.
  sidesColumn_->addWidget(sourceEditor(1, *s.source1));

  auto* picker = new QFrame(sides_);
  picker->setObjectName("compareOperatorPicker");
  auto* pickerColumn = new QVBoxLayout(picker);
  pickerColumn->addWidget(new QLabel(cvText(l, "Comparison Operator", "Opérateur de comparaison", "Оператор сравнения"), picker));
  // Two rows of equally wide buttons: the five comparisons, then the two crossings.
  auto* comparisons = new QHBoxLayout;
  auto* crossings = new QHBoxLayout;
  for (const auto& entry : kOperatorButtons) {
    const QString label = cvText(l, entry.en, entry.fr, entry.ru);
    auto* button = new OperatorButton(QString::fromUtf8(entry.symbol), label, picker);
    // Equally wide whatever the label: a long one is cut, the tooltip has it whole.
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    button->setMinimumHeight(48);
    button->setObjectName(QString::fromLatin1(entry.objectName));
    button->setToolTip(QStringLiteral("%1 - %2").arg(QString::fromUtf8(entry.symbol), label));
    button->setCheckable(true);
    // The checked state and the highlight are taken from the state at the time of the rebuild, so
    // they move to another button only through the redraw that the click requests.
    button->setChecked(s.op == entry.op);
    const CompareOperator op = entry.op;
    // The selected button takes its highlight: success for crossing above, error for below, else primary.
    const bool crossingUp = op == CompareOperator::crossover;
    const bool crossingDown = op == CompareOperator::crossunder;
    const QString highlight = crossingUp ? QStringLiteral("success") : crossingDown ? QStringLiteral("error") : QStringLiteral("primary");
    const QString colour = crossingUp ? QStringLiteral("34,197,94") : crossingDown ? QStringLiteral("239,68,68") : QStringLiteral("99,102,241");
    button->setProperty("highlight", highlight);
    button->setStyleSheet(s.op == entry.op
                              ? QStringLiteral("QPushButton { background: rgba(%1,40); border: 2px solid rgb(%1); border-radius: 8px; }").arg(colour)
                              : QStringLiteral("QPushButton { border: 1px solid rgba(128,128,128,90); border-radius: 8px; }"));
    connect(button, &QPushButton::clicked, this, [this, op] {
      controller().updateOperator(op);
      // Queued so that the click on this button finishes before the button is removed. The rebuild
      // moves the highlight and adds the target editor if the previous operator had hidden it.
      // Since the call is bound to the dialog, it is dropped if the dialog is gone by then.
      QMetaObject::invokeMethod(this, [this] { renderSides(); }, Qt::QueuedConnection);
    });
    const bool crossing = op == CompareOperator::crossover || op == CompareOperator::crossunder;
    (crossing ? crossings : comparisons)->addWidget(button, 1);
  }
  pickerColumn->addLayout(comparisons);
  pickerColumn->addLayout(crossings);
  sidesColumn_->addWidget(picker);
  if (!hidesTarget(s.op)) sidesColumn_->addWidget(sourceEditor(2, *s.source2));
  // Widgets added to a dialog already on screen start hidden; layouts hold no widget of their own,
  // hence the test.
  for (int i = 0; i < sidesColumn_->count(); ++i) {
    if (auto* w = sidesColumn_->itemAt(i)->widget()) w->show();
  }
}

// The path by which a source editor hands a new source to the controller. Pass redraw as true when
// other widgets of the form depend on the change, and as false while the user types in a field,
// because the rebuild would replace that field and lose the focus.
void CompareValuesDialog::report(int side, const ValueSource& source, bool redraw) {
  if (side == 1) controller().updateSource1(source);
  else controller().updateSource2(source);
  if (redraw) QMetaObject::invokeMethod(this, [this] { renderSides(); }, Qt::QueuedConnection);
}

// Builds the panel for one side: the kind selector, then the fields of the source's actual type.
// The source belongs to the state, which edits replace, so the handlers capture copies and never
// this reference.
QWidget* CompareValuesDialog::sourceEditor(int side, const ValueSource& source) {
  const Language l = language_;
  // Both sides use the same builder; the number in the prefix keeps their object names apart and
  // ties the border style to this panel.
  const QString prefix = QStringLiteral("compareSide%1").arg(side);
  auto* panel = new QFrame(sides_);
  panel->setObjectName(prefix);
  panel->setStyleSheet(QStringLiteral("#%1 { border: 1px solid rgba(128,128,128,90); border-radius: 8px; }").arg(prefix));
  auto* column = new QVBoxLayout(panel);
  column->addWidget(new QLabel(QStringLiteral("<b>%1</b>").arg(
                                   side == 1 ? cvText(l, "First Value (Measured)", "Première valeur (mesurée)", "Первое значение (измеряемое)")
                                             : cvText(l, "Compare Against (Target)", "Comparer à (cible)", "Сравнить с (целевое)")),
                               panel));
  // Every key the selector reports gives a fresh source of that kind.
  column->addWidget(new SourceTypeSelector(prefix, sourceKey(source), l, [this, side](const std::string& key) {
    // A key without a default source yields null and leaves the side as it is.
    if (auto fresh = defaultSourceOf(key, engine_)) report(side, *fresh, true);
  }, panel));

  // Adds a caption and then its field, so the order of these calls is the order on screen. It
  // captures locals by reference and must not be kept beyond this function.
  auto labelled = [&](const QString& text, QWidget* field) {
    column->addWidget(new QLabel(text, panel));
    column->addWidget(field);
  };
  // The branches follow the types that sourceKey tells apart, so the fields shown fit the segment
  // that is checked. The pointer is used only while the panel is built.
  if (const auto* fixed = dynamic_cast<const StaticValueSource*>(&source)) {
    auto* value = new QLineEdit(qs(formatCleanValue(fixed->value())), panel);
    value->setObjectName(prefix + QStringLiteral("Value"));
    value->setPlaceholderText(QStringLiteral("0.0"));
    auto* fault = new QLabel(panel);
    fault->setObjectName(prefix + QStringLiteral("ValueError"));
    fault->hide();
    connect(value, &QLineEdit::textEdited, this, [this, side, fault, l](const QString& text) {
      // Read as every number field reads; bad text keeps the last valid value and blocks Save.
      const auto number = readTypedNumber(toStd(text), l);
      fault->setVisible(!number);
      fault->setText(qs(enterNumberText(l)));
      save_->setEnabled(number.has_value());
      // Reported without a redraw, so the cursor stays where it is and a half-typed number is not
      // reformatted.
      if (number) report(side, StaticValueSource(*number), false);
    });
    labelled(cvText(l, "Value", "Valeur", "Значение"), value);
    column->addWidget(fault);
    auto* presets = new QHBoxLayout;
    presets->addWidget(new QLabel(cvText(l, "Quick Presets", "Préréglages rapides", "Быстрые пресеты"), panel));
    for (double preset : {0.0, 20.0, 30.0, 50.0, 70.0, 80.0, 100.0}) {
      auto* chip = new QPushButton(qs(formatCleanValue(preset)), panel);
      chip->setObjectName(prefix + QStringLiteral("Preset") + qs(formatCleanValue(preset)));
      chip->setCheckable(true);
      // An exact comparison is enough, as the presets are whole numbers: 70 checks its chip, 70.5
      // checks none.
      chip->setChecked(fixed->value() == preset);
      connect(chip, &QPushButton::clicked, this, [this, side, preset] {
        // Bad text in the field may have disabled Save. The preset supplies a number that reads,
        // and the redraw replaces the field along with its message.
        save_->setEnabled(true);
        report(side, StaticValueSource(preset), true);
      });
      presets->addWidget(chip);
    }
    column->addLayout(presets);
  } else if (const auto* candle = dynamic_cast<const CandleValueSource*>(&source)) {
    // Captured by value in the handlers below, because each builds a whole new source and needs
    // the parts it does not change.
    const CandleValueSource given = *candle;
    auto* property = new QComboBox(panel);
    property->setObjectName(prefix + QStringLiteral("CandleProperty"));
    const std::vector<std::string> properties{"close", "open", "high", "low", "volume"};
    for (const auto& p : properties) property->addItem(qs(getCandlePropertyLabel(p, l)), qs(p));
    // Matched in lower case, so a stored "Close" finds "close". A property outside the list gives
    // index -1 and leaves the box blank instead of showing a wrong choice.
    property->setCurrentIndex(property->findData(qs(toLowerAscii(given.property()))));
    connect(property, qOverload<int>(&QComboBox::activated), this, [this, side, given, property](int) {
      report(side, CandleValueSource(toStd(property->currentData().toString()), given.offset(), given.timeframe(), given.symbol()), true);
    });
    labelled(cvText(l, "Property", "Propriété", "Свойство"), property);
    auto* timeframe = new QComboBox(panel);
    timeframe->setObjectName(prefix + QStringLiteral("CandleTimeframe"));
    timeframe->addItem(cvText(l, "Default (Chart)", "Par défaut (Graphique)", "По умолчанию (График)"));
    // Entries follow the enum's order after the default entry; the conversions below between index
    // and value depend on this.
    for (std::size_t i = 0; i < enumCount<Resolution>(); ++i) {
      timeframe->addItem(qs(enumName(static_cast<Resolution>(i))));
    }
    // The default takes index 0, so a timeframe sits one above its enum value: value 3 is shown at
    // index 4, and the handler turns 4 back into 3. No timeframe means index 0.
    timeframe->setCurrentIndex(given.timeframe() ? static_cast<int>(*given.timeframe()) + 1 : 0);
    connect(timeframe, qOverload<int>(&QComboBox::activated), this, [this, side, given](int index) {
      std::optional<Resolution> chosen;
      if (index > 0) chosen = static_cast<Resolution>(index - 1);
      report(side, CandleValueSource(given.property(), given.offset(), chosen, given.symbol()), true);
    });
    labelled(cvText(l, "Timeframe", "Unité de temps", "Таймфрейм"), timeframe);
    labelled(cvText(l, "Candle Timing", "Timing de bougie", "Тайминг свечи"),
             shiftSelector(given.offset(), l,
                           [this, side, given](std::int64_t offset) {
                             report(side, CandleValueSource(given.property(), offset, given.timeframe(), given.symbol()), true);
                           },
                           panel, prefix + QStringLiteral("CandleShift")));
    auto* symbol = new QLineEdit(qs(given.symbol().value_or("")), panel);
    symbol->setObjectName(prefix + QStringLiteral("CandleSymbol"));
    symbol->setPlaceholderText(cvText(l, "Default (Chart)", "Par défaut (Graphique)", "По умолчанию (График)"));
    connect(symbol, &QLineEdit::textEdited, this, [this, side, given](const QString& text) {
      // Blanks around the name are dropped, and a name of blanks alone counts as none, which means
      // the default shown by the hint.
      const std::string trimmed = toStd(text.trimmed());
      report(side,
             CandleValueSource(given.property(), given.offset(), given.timeframe(),
                               trimmed.empty() ? std::nullopt : std::optional<std::string>(trimmed)),
             false);
    });
    labelled(cvText(l, "Asset Name / Symbol", "Nom de l'actif / Symbole", "Название актива / Тикер"), symbol);
  } else if (const auto* trade = dynamic_cast<const TradeValueSource*>(&source)) {
    auto* property = new QComboBox(panel);
    property->setObjectName(prefix + QStringLiteral("TradeProperty"));
    for (const char* p : {"takeProfit", "stopLoss", "entryPrice", "currentRiskReward"}) {
      // The label follows the language while the data keeps the key, so the choice can be read
      // back whatever is displayed.
      property->addItem(qs(getTradePropertyLabel(p, l)), QString::fromLatin1(p));
    }
    property->setCurrentIndex(property->findData(qs(trade->property())));
    connect(property, qOverload<int>(&QComboBox::activated), this, [this, side, property](int) {
      report(side, TradeValueSource(toStd(property->currentData().toString())), true);
    });
    labelled(cvText(l, "Trade Property", "Propriété de transaction", "Свойство сделки"), property);
  } else if (const auto* indicator = dynamic_cast<const IndicatorValueSource*>(&source)) {
    // Plain pointers, copied out of the engine's view and not owned here. The list stays empty
    // without an engine, which leads to the same notice as an engine with no indicators.
    std::vector<const Indicator*> indicators;
    if (engine_) {
      const auto view = engine_->indicatorsHandler().view();
      indicators.assign(view.begin(), view.end());
    }
    if (indicators.empty()) {
      auto* notice = new QLabel(cvText(l, "No active indicators. Add one to build technical triggers.",
                                       "Aucun indicateur actif. Ajoutez-en un pour créer des déclencheurs techniques.",
                                       "Нет активных индикаторов. Добавьте хотя бы один для создания технических триггеров."),
                                panel);
      notice->setObjectName(prefix + QStringLiteral("NoIndicators"));
      notice->setWordWrap(true);
      notice->setStyleSheet(QStringLiteral("color: #f97316; border: 1px solid #f97316; border-radius: 6px; padding: 6px;"));
      column->addWidget(notice);
    } else {
      // Shared by the handlers of the list, the curve and the shift, each of which captures the
      // pointer. It thus lives until the last of those widgets is gone, well after this function
      // has returned.
      auto fields = std::make_shared<IndicatorSourceFieldsController>(indicators, *indicator);
      const auto& st = fields->state();
      auto* list = new QComboBox(panel);
      list->setObjectName(prefix + QStringLiteral("Indicator"));
      for (const auto& option : st.options) {
        list->addItem(qs(option.label) + (option.isMissing ? QStringLiteral(" ") + cvText(l, "(Not on chart)", "(Pas sur le graphique)", "(Нет на графике)")
                                                           : QString()),
                      QVariant::fromValue<qlonglong>(option.indicatorId));
      }
      // When no indicator is selected, the stored id is looked up instead, so that an entry marked
      // as not on the chart can still be shown as the current one. If the id is not in the list
      // either, the box is blank.
      list->setCurrentIndex(list->findData(QVariant::fromValue<qlonglong>(
          st.selectedIndicator ? st.selectedIndicator->id() : indicator->indicatorId())));
      connect(list, qOverload<int>(&QComboBox::activated), this, [this, side, fields, list](int) {
        // Hands over the source that selectIndicator returns and asks for a redraw, because the
        // list of curves belongs to the chosen indicator.
        report(side, fields->selectIndicator(list->currentData().toLongLong()), true);
      });
      labelled(cvText(l, "Indicator", "Indicateur", "Индикатор"), list);
      auto* curve = new QComboBox(panel);
      curve->setObjectName(prefix + QStringLiteral("Curve"));
      for (const auto& name : st.curveNames) curve->addItem(qs(name));
      curve->setCurrentText(qs(st.selectedCurve));
      connect(curve, qOverload<int>(&QComboBox::activated), this, [this, side, fields, curve](int) {
        report(side, fields->selectCurve(toStd(curve->currentText())), true);
      });
      labelled(cvText(l, "Curve Name", "Nom de la courbe", "Название кривой"), curve);
      labelled(cvText(l, "Candle Timing", "Timing de bougie", "Тайминг свечи"),
               shiftSelector(indicator->offset(), l,
                             [this, side, fields](std::int64_t offset) { report(side, fields->selectOffset(offset), true); },
                             panel, prefix + QStringLiteral("IndicatorShift")));
    }
  } else if (const auto* when = dynamic_cast<const ValueWhenSource*>(&source)) {
    // A copy for the handlers, each of which applies one change to it through copyWith and so need
    // not name the other parts.
    const ValueWhenSource given = *when;
    // Without an engine the stored name is the only choice, so the box still shows what the
    // condition holds.
    std::vector<std::string> conditions{given.conditionName()};
    if (engine_) conditions = valueWhenAvailableConditions(*engine_, given.conditionName());
    auto* condition = new QComboBox(panel);
    condition->setObjectName(prefix + QStringLiteral("WhenCondition"));
    // The entry shows the localized name and carries the stored one as data; the latter is what
    // goes into the source.
    for (const auto& name : conditions) condition->addItem(qs(getLocalizedConditionName(name, nullptr, l)), qs(name));
    condition->setCurrentIndex(condition->findData(qs(given.conditionName())));
    connect(condition, qOverload<int>(&QComboBox::activated), this, [this, side, given, condition](int) {
      ValueWhenSource::Changes changes;
      changes.conditionName = toStd(condition->currentData().toString());
      report(side, given.copyWith(std::move(changes)), true);
    });
    labelled(cvText(l, "Condition", "Condition", "Условие"), condition);
    auto* occurrence = new QComboBox(panel);
    occurrence->setObjectName(prefix + QStringLiteral("WhenOccurrence"));
    for (int i = 0; i < 10; ++i) occurrence->addItem(qs(getOccurrenceLabel(i, l)));
    // Ten entries cover 0 to 9. A stored occurrence of 12 is shown as the last entry, but the
    // source keeps 12 until the user chooses another. The clamp comes before the cast, so a huge
    // value cannot wrap around in int.
    occurrence->setCurrentIndex(static_cast<int>(std::clamp<std::int64_t>(given.occurrence(), 0, 9)));
    connect(occurrence, qOverload<int>(&QComboBox::activated), this, [this, side, given](int index) {
      ValueWhenSource::Changes changes;
      // The list index is the occurrence itself, counted from 0.
      changes.occurrence = index;
      report(side, given.copyWith(std::move(changes)), true);
    });
    labelled(cvText(l, "Occurrence", "Occurrence", "Вхождение"), occurrence);
    auto* lookback = new QLineEdit(QString::number(given.maxLookback()), panel);
    lookback->setObjectName(prefix + QStringLiteral("WhenMaxBars"));
    auto* fault = new QLabel(panel);
    fault->setObjectName(prefix + QStringLiteral("WhenMaxBarsError"));
    fault->hide();
    connect(lookback, &QLineEdit::textEdited, this, [this, side, given, fault, l](const QString& text) {
      // At least one bar back, at most what a feed keeps.
      const auto value = readTypedWholeNumber(toStd(text));
      // Typing 250 passes. 0 and 100001 read but lie outside the range, and "abc" does not read at
      // all.
      const bool valid = value && *value >= 1 && *value <= 100000;
      fault->setVisible(!valid);
      // Tells the two failures apart: a number outside the range gets the message with the limits,
      // other text the one asking for a whole number. The text is also set on success, when the
      // label is hidden.
      fault->setText(qs(value ? enterValueFromToText(1, 100000, l) : enterWholeNumberText(l)));
      save_->setEnabled(valid);
      // Leaves before value is dereferenced, which would be undefined for text that does not read,
      // and keeps the last valid lookback in the state.
      if (!valid) return;
      ValueWhenSource::Changes changes;
      changes.maxLookback = *value;
      report(side, given.copyWith(std::move(changes)), false);
    });
    labelled(cvText(l, "Max Bars", "Barres max.", "Макс. баров"), lookback);
    column->addWidget(fault);
  }
  return panel;
}

// Runs the dialog to its end and blocks meanwhile. Other outcomes than Save give an empty
// optional, and the edits held by the controller are not handed over.
std::optional<AtomicConditionsString> CompareValuesDialog::edit(QWidget* parent, ProviderContainer& container,
                                                                const TradeController* engine,
                                                                const AtomicConditionsString& condition,
                                                                Language language) {
  CompareValuesDialog dialog(container, engine, condition, language, parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // Has to be called while the dialog exists: its subscription keeps the provider's entry, and
  // with it the edited state, alive.
  return dialog.controller().buildResult();
}

}  // namespace zedevid
