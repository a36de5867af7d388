/*
 * Builds three small editor panels that turn one stored value, a condition or a ratio, into
 * sliders, buttons and explanatory text. Each constructor creates its child widgets, wires their
 * signals and ends with render(), which repaints the panel from the stored value. A user action
 * computes the next value and hands it to the callback; the owner is then expected to return it
 * through setCondition or setRatio, and with no callback the panel stores it itself. The setters
 * redraw without calling back, so a change travels in one direction. Two of the panels also read
 * the chart's engine while rendering, and accept a null one.
 */
#include "app/features/strategy_editor/presentation/condition_value_editors.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <random>

#include "app/core/widgets/qt_text.h"
#include "app/features/strategy_editor/domain/condition_presentation.h"
#include "domain/candles/candles_feed.h"
#include "domain/core/number_text.h"
#include "domain/engine/trade_controller.h"

namespace zedevid {

namespace {

// English is the fallback for a language other than French or Russian. The literals are read as
// UTF-8, which the accented and Cyrillic texts depend on.
QString cvTx(Language l, const char* en, const char* fr, const char* ru) {
  return QString::fromUtf8(l == Language::fr ? fr : l == Language::ru ? ru : en);
}

// Title and line are escaped because the label shows rich text; the icon goes in as it is, so
// callers must pass plain characters. The three-argument arg() substitutes in one pass, so a "%1"
// inside a text would not be expanded again.
QLabel* cvHeader(QWidget* parent, const QString& icon, const QString& title, const QString& line) {
  auto* label = new QLabel(QStringLiteral("%1 <b>%2</b><br><span style='color: gray;'>%3</span>")
                               .arg(icon, title.toHtmlEscaped(), line.toHtmlEscaped()),
                           parent);
  label->setWordWrap(true);
  return label;
}

// Both variants share padding and radius, so a chip keeps its size when it becomes selected.
QString cvChipStyle(bool selected) {
  return selected ? QStringLiteral("QPushButton { padding: 3px 10px; border-radius: 12px; border: 1px solid palette(highlight);"
                                   " background: rgba(99,102,241,40); color: palette(highlight); }")
                  : QStringLiteral("QPushButton { padding: 3px 10px; border-radius: 12px; border: 1px solid rgba(128,128,128,80); }");
}

}  // namespace

// The generator sits behind a shared pointer because std::function copies its target: copies of
// the draw then advance one common sequence, where a generator held by value would make each copy
// repeat the same numbers. It is seeded once, when the draw is created. The generator has no
// locking, so the copies belong on one thread.
UniformDraw defaultUniformDraw() {
  auto engine = std::make_shared<std::mt19937_64>(std::random_device{}());
  return [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); };
}

// ---- Random ----

RandomParametersEditor::RandomParametersEditor(AtomicConditionsString condition, Language language,
                                               std::function<void(const AtomicConditionsString&)> changed,
                                               UniformDraw draw, QWidget* parent)
    : QWidget(parent), condition_(std::move(condition)), language_(language), changed_(std::move(changed)),
      draw_(std::move(draw)) {
  setObjectName("randomEditor");
  const Language l = language;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(cvHeader(this, QStringLiteral("\u2680"),
                           cvTx(l, "Random Probability Filter", "Filtre de probabilité aléatoire",
                              "Фильтр случайной вероятности"),
                           cvTx(l, "Triggers randomly on each candle based on a percentage chance. Ideal for Monte Carlo "
                                 "simulation, randomized spacing, and testing.",
                              "Se déclenche aléatoirement sur chaque bougie selon un pourcentage de chance. Idéal pour "
                              "la simulation Monte-Carlo, l'espacement aléatoire et les tests.",
                              "Срабатывает случайно на каждой свече на основе вероятности в процентах. Идеально для "
                              "симуляции Монте-Карло, случайного распределения и тестирования.")));
  auto* summary = new QHBoxLayout;
  big_ = new QLabel(this);
  big_->setObjectName("randomPercent");
  big_->setStyleSheet(QStringLiteral("font-size: 26px; font-weight: 600;"));
  summary->addWidget(big_);
  auto* texts = new QVBoxLayout;
  chance_ = new QLabel(this);
  chance_->setObjectName("randomChance");
  frequency_ = new QLabel(this);
  frequency_->setObjectName("randomFrequency");
  frequency_->setWordWrap(true);
  texts->addWidget(chance_);
  texts->addWidget(frequency_);
  summary->addLayout(texts, 1);
  column->addLayout(summary);
  slider_ = new QSlider(Qt::Horizontal, this);
  slider_->setObjectName("randomSlider");
  slider_->setRange(0, 100);
  // A slider position equal to the percentage already held is not a change and is dropped. Another
  // one is reported as a ratio: position 30 gives 30 / 100.0 = 0.3. The divisor has to be a
  // double, since 30 / 100 in integers would be 0.
  connect(slider_, &QSlider::valueChanged, this, [this](int value) {
    if (ratioPercent(resolveRatio(condition_)) == value) return;  // a redraw, not a move
    report(value / 100.0);
  });
  column->addWidget(slider_);
  auto* presetRow = new QHBoxLayout;
  presetRow->addWidget(new QLabel(cvTx(l, "Quick Presets", "Préréglages rapides", "Быстрые пресеты"), this));
  const std::pair<double, QString> presets[] = {{0.1, QStringLiteral("10%")},
                                                {0.25, QStringLiteral("25%")},
                                                {0.5, cvTx(l, "50% (Coin Toss)", "50% (Pile ou face)", "50% (Бросок монеты)")},
                                                {0.75, QStringLiteral("75%")},
                                                {0.9, QStringLiteral("90%")}};
  for (const auto& [value, label] : presets) {
    auto* chip = new QPushButton(label, this);
    // Rounding gives the name a whole number even where the product is not exact in binary: 0.1
    // becomes "randomPreset10".
    chip->setObjectName(QStringLiteral("randomPreset%1").arg(std::lround(value * 100)));
    // The handler outlives the local preset array, so it needs its own copy of the value. The
    // named copy is there because a lambda could not capture a structured binding before C++20.
    const double v = value;
    connect(chip, &QPushButton::clicked, this, [this, v] { report(v); });
    presets_.emplace_back(value, chip);
    presetRow->addWidget(chip);
  }
  presetRow->addStretch();
  column->addLayout(presetRow);
  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  column->addWidget(divider);
  auto* rollRow = new QHBoxLayout;
  auto* roll = new QPushButton(QStringLiteral("\u2680 ") + cvTx(l, "Roll Simulation Dice", "Lancer le dé de simulation",
                                                                  "Бросить кость симуляции"),
                               this);
  roll->setObjectName("randomRoll");
  // The chance is read at the moment of the click, so a roll uses the condition as it is then. An
  // empty draw function counts as a draw of 0.0. The result stays in lastRoll_ and on screen until
  // the next roll, even if the chance is changed in between.
  connect(roll, &QPushButton::clicked, this, [this] {
    lastRoll_ = simulateRoll(resolveRatio(condition_), draw_ ? draw_() : 0.0);
    render();
  });
  rollRow->addWidget(roll);
  rollResult_ = new QLabel(this);
  rollResult_->setObjectName("randomRollResult");
  rollResult_->setWordWrap(true);
  rollRow->addWidget(rollResult_, 1);
  column->addLayout(rollRow);
  // Must come last: render() writes to the labels, the slider and the chips created above.
  render();
}

// Replaces the shown condition without calling the callback, so an owner can call it from inside
// that callback without starting a loop. The last simulated roll is kept.
void RandomParametersEditor::setCondition(AtomicConditionsString condition) {
  condition_ = std::move(condition);
  render();
}

// The single way out for the slider and the presets. withRatio builds a new condition from the
// current one, and condition_ itself stays as it was while a callback is set: the labels keep the
// old chance until the owner passes the new condition to setCondition.
void RandomParametersEditor::report(double ratio) {
  const AtomicConditionsString next = withRatio(condition_, ratio);
  if (changed_) {
    changed_(next);
  } else {
    // Without an owner to answer, the panel plays that part and keeps the value itself.
    setCondition(next);
  }
}

// One rounded percentage feeds the large figure, the chance line, the slider, its tooltip and the
// chips, so these cannot disagree. The frequency text gets the unrounded ratio instead.
void RandomParametersEditor::render() {
  const Language l = language_;
  const double ratio = resolveRatio(condition_);
  const std::int64_t p = ratioPercent(ratio);
  big_->setText(QStringLiteral("%1%").arg(p));
  chance_->setText(cvTx(l, "Trigger Chance: ", "Chance de déclenchement : ", "Шанс срабатывания: ") +
                   QStringLiteral("%1%").arg(p));
  frequency_->setText(qs(getFrequencyDescription(ratio, l)));
  {
    // setValue emits valueChanged when the position differs, which is meant for moves by the user.
    // The blocker silences it, and the inner scope ends the silence right after the assignment.
    const QSignalBlocker quiet(slider_);
    slider_->setValue(static_cast<int>(p));
  }
  slider_->setToolTip(QStringLiteral("%1%").arg(p));
  for (const auto& [value, chip] : presets_) {
    // Compared as whole percentages, so that a stored ratio need not equal the preset's double bit
    // for bit.
    const bool on = ratioPercent(value) == p;
    // The property only exposes the state. The look comes from the style sheet set next, which
    // does not select on the property.
    chip->setProperty("selected", on);
    chip->setStyleSheet(cvChipStyle(on));
  }
  // The result label takes no room until the first roll. After that its text, property and colour
  // all follow the stored roll, green when it passed and red when it did not.
  if (!lastRoll_) {
    rollResult_->hide();
  } else {
    rollResult_->setText(qs(rollResultText(*lastRoll_, l)));
    rollResult_->setProperty("passed", lastRoll_->passed);
    rollResult_->setStyleSheet(lastRoll_->passed
                                   ? QStringLiteral("padding: 4px 8px; border-radius: 6px; background: rgba(34,197,94,40);")
                                   : QStringLiteral("padding: 4px 8px; border-radius: 6px; background: rgba(239,68,68,40);"));
    rollResult_->show();
  }
}

// ---- Position state ----

DealDirectionParametersEditor::DealDirectionParametersEditor(AtomicConditionsString condition,
                                                             const TradeController* engine, Language language,
                                                             std::function<void(const AtomicConditionsString&)> changed,
                                                             QWidget* parent)
    : QWidget(parent), condition_(std::move(condition)), engine_(engine), language_(language), changed_(std::move(changed)) {
  // The engine is kept as a plain pointer and read again on each render, so it must outlive the
  // panel unless it is null.
  setObjectName("dealDirectionEditor");
  const Language l = language;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(cvHeader(this, QStringLiteral("\u2195"),
                           cvTx(l, "Position State Filter", "Filtre d'état de la position", "Фильтр состояния позиции"),
                           cvTx(l, "Condition evaluates based on current open trades on this market",
                              "La condition est évaluée en fonction des positions actuellement ouvertes sur ce marché",
                              "Условие оценивается на основе текущих открытых сделок на этом рынке")));
  auto* segments = new QHBoxLayout;
  segments->setSpacing(0);
  // The order here is the order of the buttons from left to right.
  const std::pair<DealDirection, QString> choices[] = {
      {DealDirection::NO_DEAL, QStringLiteral("\u25CB ") + cvTx(l, "No Open Trade (Flat)", "Aucune position ouverte (Flat)",
                                                              "Нет открытых сделок (Flat)")},
      {DealDirection::BUY, QStringLiteral("\u25B2 ") + cvTx(l, "Holding Buy (Long)", "Détention Achat (Long)",
                                                          "Удержание покупки (Long)")},
      {DealDirection::SELL, QStringLiteral("\u25BC ") + cvTx(l, "Holding Sell (Short)", "Détention Vente (Short)",
                                                           "Удержание продажи (Short)")}};
  for (const auto& [direction, label] : choices) {
    auto* button = new QPushButton(label, this);
    // A checkable button flips itself before clicked is emitted, and no button group keeps the
    // three exclusive. render() does that, so even a click on the segment already chosen needs a
    // setCondition afterwards to check it again. An owner's callback should therefore hand the
    // condition back even when it is unchanged.
    button->setCheckable(true);
    button->setObjectName(direction == DealDirection::NO_DEAL ? QStringLiteral("dealDirectionNone")
                          : direction == DealDirection::BUY   ? QStringLiteral("dealDirectionBuy")
                                                              : QStringLiteral("dealDirectionSell"));
    // Copied for the handler for the same reason as the preset values of the random panel: the
    // array is gone once the constructor returns.
    const DealDirection d = direction;
    connect(button, &QPushButton::clicked, this, [this, d] {
      const AtomicConditionsString next = withDealDirection(condition_, d);
      if (changed_) {
        changed_(next);
      } else {
        setCondition(next);
      }
    });
    segments_.emplace_back(direction, button);
    segments->addWidget(button);
  }
  column->addLayout(segments);
  auto* info = new QFrame(this);
  info->setObjectName("dealDirectionInfo");
  // The selector names this one frame, so the background does not spread to the labels and the
  // divider inside it.
  info->setStyleSheet(QStringLiteral("#dealDirectionInfo { border-radius: 8px; background: rgba(128,128,128,25); }"));
  auto* infoColumn = new QVBoxLayout(info);
  description_ = new QLabel(info);
  description_->setObjectName("dealDirectionDescription");
  description_->setWordWrap(true);
  infoColumn->addWidget(description_);
  auto* divider = new QFrame(info);
  divider->setFrameShape(QFrame::HLine);
  infoColumn->addWidget(divider);
  live_ = new QLabel(info);
  live_->setObjectName("dealDirectionLive");
  infoColumn->addWidget(live_);
  column->addWidget(info);
  render();
}

// Besides showing the new condition this reads the chart's position again, and it does not call
// the callback.
void DealDirectionParametersEditor::setCondition(AtomicConditionsString condition) {
  condition_ = std::move(condition);
  render();
}

// The null test comes first because the feed is reached through the engine. With no engine or no
// candles there is nothing to ask, and the answer is NO_DEAL. Otherwise index 0 is queried, which
// is the newest candle.
DealDirection DealDirectionParametersEditor::livePosition(const TradeController* engine) {
  if (engine == nullptr || engine->candlesFeed().length() == 0) return DealDirection::NO_DEAL;
  // Reading the position builds nothing; the query is only declared on the mutable engine.
  return const_cast<TradeController*>(engine)->getDealDirectionAtIndex(0);
}

// The chart's position is read here and not watched, so the live line is as fresh as the last
// render: a trade opened later shows after the next setCondition.
void DealDirectionParametersEditor::render() {
  const Language l = language_;
  const DealDirection selected = resolveCurrentDirection(condition_);
  // setChecked emits toggled but not clicked, so marking the segments does not run the click
  // handlers.
  for (const auto& [direction, button] : segments_) button->setChecked(direction == selected);
  // The last branch of this choice, and of the description below, stands for SELL.
  const QString colour = selected == DealDirection::NO_DEAL ? QStringLiteral("#6366f1")
                         : selected == DealDirection::BUY   ? QStringLiteral("#22c55e")
                                                            : QStringLiteral("#ef4444");
  const QString text =
      selected == DealDirection::NO_DEAL
          ? cvTx(l, "Triggers only when the strategy has zero active trades. Safe filter to prevent overlapping positions.",
               "Se déclenche uniquement lorsque la stratégie n'a aucune position active. Filtre sécurisé pour empêcher "
               "les positions chevauchantes.",
               "Срабатывает только тогда, когда у стратегии нет активных сделок. Надежный фильтр для предотвращения "
               "перекрывающихся позиций.")
      : selected == DealDirection::BUY
          ? cvTx(l, "Triggers only when the strategy is currently holding an active Buy (Long) position.",
               "Se déclenche uniquement lorsque la stratégie détient actuellement une position active Achat (Long).",
               "Срабатывает только тогда, когда стратегия удерживает активную позицию на покупку (Long).")
          : cvTx(l, "Triggers only when the strategy is currently holding an active Sell (Short) position.",
               "Se déclenche uniquement lorsque la stratégie détient actuellement une position active Vente (Short).",
               "Срабатывает только тогда, когда стратегия удерживает активную позицию на продажу (Short).");
  // The text is escaped because the label holds markup for the coloured dot.
  description_->setText(QStringLiteral("<span style='color:%1;'>\u25CF</span> %2").arg(colour, text.toHtmlEscaped()));
  // Unlike in the choices above, NO_DEAL is the fallback branch here, so a value that is neither
  // BUY nor SELL reads as flat.
  const DealDirection live = livePosition(engine_);
  const QString liveText = live == DealDirection::BUY    ? cvTx(l, "Holding Buy (Long)", "Détention Achat (Long)",
                                                              "Удержание покупки (Long)")
                           : live == DealDirection::SELL ? cvTx(l, "Holding Sell (Short)", "Détention Vente (Short)",
                                                              "Удержание продажи (Short)")
                                                         : cvTx(l, "Flat (No active trades)", "Flat (aucune position active)",
                                                              "Вне рынка (нет активных сделок)");
  // The tick means that the chart is now in the state the condition asks for. Flat counts too: a
  // NO_DEAL condition gets the tick even without an engine, because livePosition then answers
  // NO_DEAL.
  const bool same = live == selected;
  live_->setText((same ? QStringLiteral("<span style='color:#22c55e;'>\u2714</span> ")
                       : QStringLiteral("<span style='color:gray;'>\u2022</span> ")) +
                 (cvTx(l, "Live Chart Position: ", "Position graphique en direct : ", "Позиция на графике: ") + liveText)
                     .toHtmlEscaped());
}

// ---- Candle progress ----

std::optional<std::int64_t> CandleTimeRatioEditor::candleSeconds(const TradeController* engine) {
  // An empty feed is ruled out before its last candle is requested, and that result is tested
  // again before it is used.
  if (engine == nullptr || engine->candlesFeed().length() == 0) return std::nullopt;
  const auto newest = engine->candlesFeed().last();
  if (!newest) return std::nullopt;
  // The length is measured from the candle itself, as close time minus open time, and not taken
  // from a timeframe setting.
  const std::int64_t ms =
      newest->closeTime().millisecondsSinceEpoch() - newest->openTime().millisecondsSinceEpoch();
  // Integer division drops the part below a second: 60000 ms gives 60 and 1500 ms gives 1. A
  // length of 999 ms gives 0, which the next test turns into no value, as it does when the close
  // time is not after the open time.
  const std::int64_t seconds = ms / 1000;
  if (seconds < 1) return std::nullopt;
  return seconds;
}

// The ratio is stored as given, even outside 0 to 1; render() limits what is displayed. The engine
// may be null, which hides the offset line, and must otherwise outlive the panel.
CandleTimeRatioEditor::CandleTimeRatioEditor(double ratio, const TradeController* engine, Language language,
                                             std::function<void(double)> changed, QWidget* parent)
    : QWidget(parent), ratio_(ratio), engine_(engine), language_(language), changed_(std::move(changed)) {
  setObjectName("candleTimeEditor");
  const Language l = language;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  auto* top = new QHBoxLayout;
  top->addWidget(cvHeader(this, QStringLiteral("\u25F7"),
                        cvTx(l, "Candle Elapsed Progress", "Progression temporelle de la bougie",
                           "Прогресс формирования свечи"),
                        cvTx(l, "Percentage of candle duration required to pass before condition triggers",
                           "Pourcentage de durée de la bougie devant s'écouler avant le déclenchement de la condition",
                           "Процент длительности свечи, который должен пройти перед срабатыванием условия")),
               1);
  auto* badge = new QVBoxLayout;
  percent_ = new QLabel(this);
  percent_->setObjectName("candleTimePercent");
  percent_->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600;"));
  ratioText_ = new QLabel(this);
  ratioText_->setObjectName("candleTimeRatio");
  badge->addWidget(percent_, 0, Qt::AlignRight);
  badge->addWidget(ratioText_, 0, Qt::AlignRight);
  top->addLayout(badge);
  column->addLayout(top);
  auto* presetRow = new QHBoxLayout;
  const std::pair<double, QString> presets[] = {{0.0, cvTx(l, "0% (Open)", "0% (Ouverture)", "0% (Открытие)")},
                                                {0.25, QStringLiteral("25%")},
                                                {0.5, cvTx(l, "50% (Half)", "50% (Moitié)", "50% (Половина)")},
                                                {0.75, QStringLiteral("75%")},
                                                {1.0, cvTx(l, "100% (Close)", "100% (Clôture)", "100% (Закрытие)")}};
  for (const auto& [value, label] : presets) {
    auto* chip = new QPushButton(label, this);
    chip->setObjectName(QStringLiteral("candleTimePreset%1").arg(std::lround(value * 100)));
    const double v = value;
    // Presets report their exact value, with the same rule as the other panels: the callback if
    // there is one, the panel's own setter if not.
    connect(chip, &QPushButton::clicked, this, [this, v] {
      if (changed_) {
        changed_(v);
      } else {
        setRatio(v);
      }
    });
    presets_.emplace_back(value, chip);
    presetRow->addWidget(chip);
  }
  presetRow->addStretch();
  column->addLayout(presetRow);
  slider_ = new QSlider(Qt::Horizontal, this);
  slider_->setObjectName("candleTimeSlider");
  slider_->setRange(0, 100);
  // Position 37 is reported as 0.37. This handler has no test for an unchanged value, so it relies
  // on render() blocking the slider's signals. Without that, a stored 0.333 would put the slider
  // at 33 and at once be reported back as 0.33.
  connect(slider_, &QSlider::valueChanged, this, [this](int value) {
    const double next = roundToHundredths(value / 100.0);
    if (changed_) {
      changed_(next);
    } else {
      setRatio(next);
    }
  });
  column->addWidget(slider_);
  auto* scale = new QHBoxLayout;
  scale->addWidget(new QLabel(cvTx(l, "0% (Open)", "0% (Ouverture)", "0% (Открытие)"), this));
  scale->addStretch();
  scale->addWidget(new QLabel(cvTx(l, "50% (Halfway)", "50% (Mi-chemin)", "50% (Половина)"), this));
  scale->addStretch();
  scale->addWidget(new QLabel(cvTx(l, "100% (Close)", "100% (Clôture)", "100% (Закрытие)"), this));
  column->addLayout(scale);
  info_ = new QLabel(this);
  info_->setObjectName("candleTimeInfo");
  info_->setWordWrap(true);
  column->addWidget(info_);
  offset_ = new QLabel(this);
  offset_->setObjectName("candleTimeOffset");
  offset_->setWordWrap(true);
  column->addWidget(offset_);
  // Runs after the last child exists, since render() touches the chips, the slider and all four
  // labels.
  render();
}

// Stores and redraws without calling the callback, so it can be called from within it.
void CandleTimeRatioEditor::setRatio(double ratio) {
  ratio_ = ratio;
  render();
}

void CandleTimeRatioEditor::render() {
  const Language l = language_;
  // NaN has to be replaced before the clamp, because its comparisons are false and std::clamp
  // would pass it through to the rounding below. It shows as 1.0, while 1.7 is limited to 1.0 and
  // -0.2 to 0.0. Only this local copy is corrected; ratio_ keeps what it was given.
  const double v = std::clamp(std::isnan(ratio_) ? 1.0 : ratio_, 0.0, 1.0);
  const std::int64_t p = ratioPercent(v);
  percent_->setText(QStringLiteral("%1%").arg(p));
  ratioText_->setText(cvTx(l, "ratio: ", "ratio : ", "коэфф: ") + qs(toStringAsFixed(v, 2)));
  for (const auto& [value, chip] : presets_) {
    // A tolerance in place of equality lets 0.255 light the 25% chip, as it is 0.005 away, while
    // 0.27 lights none. The presets are 0.25 apart, so two can never be lit together.
    const bool on = std::abs(v - value) < 0.01;
    chip->setProperty("selected", on);
    chip->setStyleSheet(cvChipStyle(on));
  }
  {
    // Needed here, not just tidy: the slider holds whole percentages, and its handler would report
    // the rounded position as a new choice.
    const QSignalBlocker quiet(slider_);
    slider_->setValue(static_cast<int>(std::lround(v * 100)));
  }
  QString text;
  QString colour;
  // The case is chosen by the rounded percentage and not by v, so that the sentence agrees with
  // the figure in the badge.
  if (p == 0) {
    text = cvTx(l, "Candle Open (0%): Triggers immediately as soon as a new candle begins forming.",
              "Ouverture de la bougie (0%) : Se déclenche immédiatement dès qu'une nouvelle bougie commence à se former.",
              "Открытие свечи (0%): срабатывает мгновенно, как только начинает формироваться новая свеча.");
    colour = QStringLiteral("20,184,166");
  } else if (p == 100) {
    text = cvTx(l, "Full Candle Close (100%): Triggers after the full candle has completely formed and closed.",
              "Clôture complète de la bougie (100%) : Se déclenche après que la bougie s'est complètement formée et "
              "clôturée.",
              "Полное закрытие свечи (100%): срабатывает после того, как свеча полностью сформировалась и закрылась.");
    colour = QStringLiteral("99,102,241");
  } else {
    // In "%1%" the first two characters are the placeholder and the second percent sign stays as
    // text.
    text = cvTx(l, "Triggers after %1% of the candle timeframe duration has elapsed.",
              "Se déclenche après l'écoulement de %1% de la durée de l'unité de temps de la bougie.",
              "Срабатывает после того, как прошло %1% времени таймфрейма свечи.")
               .arg(p);
    colour = QStringLiteral("245,158,11");
  }
  info_->setText(QStringLiteral("\u25F7 ") + text);
  // Each case supplies the red, green and blue parts only; the shared transparency is added here.
  info_->setStyleSheet(QStringLiteral("padding: 6px; border-radius: 8px; background: rgba(%1,30);").arg(colour));
  // The offset needs the length of a real candle, so the line is hidden when none can be measured.
  // It is computed from v, which keeps the fraction that the rounded percentage loses.
  if (const auto seconds = candleSeconds(engine_)) {
    offset_->setText(QStringLiteral("\u25A6 ") +
                     cvTx(l, "On current %1 chart: triggers after %2 into each candle",
                        "Sur le graphique %1 actuel : se déclenche après %2 dans chaque bougie",
                        "На текущем графике %1: срабатывает через %2 от начала каждой свечи")
                         .arg(qs(candleTimeframeText(*seconds)), qs(candleOffsetText(*seconds, v))));
    offset_->show();
  } else {
    offset_->hide();
  }
}

}  // namespace zedevid
