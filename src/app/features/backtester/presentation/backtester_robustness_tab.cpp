// The robustness tab: walk-forward, moments, crisis and basket.

#include "app/features/backtester/presentation/backtester_result_tabs.h"
#include "app/features/backtester/presentation/backtester_result_parts.h"

namespace zedevid {

namespace {

// The engine words its rating in English; the card, in the user's language.
QString crisisRatingText(const std::string& rating, Language l) {
  // The match is on the engine's exact English text, so a rating reworded there finds no pair and
  // comes back unchanged, shown in English whatever language the card uses.
  for (const auto& [english, words] : ct::kCrisisRatings) {
    if (rating == english) return textOf(words, l);
  }
  return qs(rating);
}

}  // namespace

// ---- Walk-forward, moments, crisis and basket ----

void BacktesterResultTabs::buildRobustness(const Inputs& in) {
  // The page is emptied before the report is checked, so a build without a report leaves a blank
  // page instead of the cards of the previous one.
  clearLayout(pages_[4]);
  if (!in.report) return;
  const Language l = in.language;
  // Index 4 names the same tab twice: widget(4) is the parent of the cards and pages_[4] the
  // layout they are added to. The two must change together if the tab order does.
  QWidget* page = widget(4);
  auto* head = new QHBoxLayout();
  head->addWidget(textLabel(textOf(ct::kWfTitle, l), TextStyle::titleMedium, page, "walkForwardTitle"), 1);
  // The button is made anew on each build, so its words and its enabled state both come from
  // walkForwardRunning. While an analysis runs it reads as running and takes no second click.
  auto* run = button(in.walkForwardRunning ? textOf(ct::kWfRunning, l) : textOf(ct::kWfRun, l), "runWalkForward", page);
  run->setEnabled(!in.walkForwardRunning);
  connect(run, &QPushButton::clicked, this, [this] { actions_.runWalkForward(); });
  head->addWidget(run);
  pages_[4]->addLayout(head);
  // Without a walk-forward result this stays empty, and both blocks that test it are skipped: the
  // verdict banner here, and the folds with their combined figures after the moments. The moments,
  // crisis and basket cards do not depend on it.
  std::optional<WalkForwardCardState> wf;
  if (in.walkForward) wf = WalkForwardCardState::fromResult(*in.walkForward, in.currency);
  if (wf) {
    const char* color = wf->isRobust ? kSuccess : kWarning;
    auto* banner = card("certificationBanner", page);
    // The rule names the object because a plain QFrame rule would also reach the banner's labels,
    // QLabel being a QFrame, and draw a border round each of them.
    banner->setStyleSheet(QStringLiteral("QFrame#certificationBanner { border: 1px solid %1; border-radius: 8px; }").arg(QString::fromLatin1(color)));
    auto* bl = new QVBoxLayout(banner);
    bl->addWidget(coloured(wf->isRobust ? textOf(ct::kRobust, l) : textOf(ct::kOverfit, l), color, banner, "certificationVerdict", 15));
    const QString wfe = qs(wf->wfeText);
    const QString cons = qs(wf->consistencyText);
    // In each language %1 is the efficiency and %2 the consistency, so a translation may move them
    // but not swap them. The 50% in the robust sentence is plain text: the choice of sentence
    // rests on isRobust alone, and a threshold changed elsewhere has to be reworded here.
    QString sentence;
    if (l == Language::fr) {
      sentence = wf->isRobust ? QStringLiteral("Efficacité Walk-Forward (%1) >= 50% et Régularité Hors-Échantillon (%2) confirment un faible risque de surapprentissage.")
                              : QStringLiteral("Dégradation des performances hors-échantillon (WFE: %1, Régularité: %2). Les paramètres peuvent être sur-optimisés.");
    } else if (l == Language::ru) {
      sentence = wf->isRobust ? QStringLiteral("Эффективность Walk-Forward (%1) >= 50% и постоянство вне выборки (%2) подтверждают минимальный риск переобучения.")
                              : QStringLiteral("Снижение эффективности вне выборки (WFE: %1, Постоянство: %2). Параметры могут быть переоптимизированы.");
    } else {
      sentence = wf->isRobust ? QStringLiteral("Walk-Forward Efficiency (%1) >= 50% and Out-of-Sample Consistency (%2) confirm low overfitting risk.")
                              : QStringLiteral("Performance degraded out-of-sample (WFE: %1, Consistency: %2). Strategy edge may be over-optimized.");
    }
    // Both values go in with one arg call. Chained calls would search the text again after the
    // first value was in, and a value holding a percent sign before a digit could then be taken
    // for a marker.
    bl->addWidget(textLabel(sentence.arg(wfe, cons), TextStyle::bodySmall, banner, "certificationSentence"));
    tileGrid(bl, 3,
             {badge(textOf(ct::kWfe, l), wfe, {}, CardTone::neutral, banner), badge(textOf(ct::kConsistency, l), cons, {}, CardTone::neutral, banner),
              badge(textOf(ct::kFolds, l), QString::number(wf->windowCount) + textOf(ct::kRollingWindows, l), {}, CardTone::neutral, banner)});
    pages_[4]->addWidget(banner);
  }
  // Distribution moments.
  {
    auto* frame = card("momentsCard", page);
    auto* ml = new QVBoxLayout(frame);
    ml->addWidget(textLabel(textOf(ct::kMomentsTitle, l), TextStyle::titleSmall, frame, "momentsTitle"));
    const auto moments = DistributionMomentsState::fromReport(*in.report);
    // The position of each entry is fixed by the note lambda below, which picks by number. An
    // entry inserted in the middle shifts the words of all the keys after it.
    static constexpr Tr kNotes[] = {{"Statistically Significant (≥ 95%)", "Statistiquement significatif (≥ 95%)", "Статистически значимо (≥ 95%)"},
                                    {"Marginal Sample Confidence", "Confiance d'échantillon marginale", "Недостаточная выборка"},
                                    {"Right-Tailed Asymmetry (Favorable)", "Asymétrie à droite (favorable)", "Правосторонняя асимметрия (благоприятно)"},
                                    {"Left-Tailed Asymmetry (Tail Risk)", "Asymétrie à gauche (risque extrême)", "Левосторонняя асимметрия (риск просадки)"},
                                    {"Leptokurtic (Fat Tails / Outliers)", "Leptokurtique (queues épaisses / extrêmes)", "Лептокуртическое (тяжелые хвосты)"},
                                    {"Platykurtic (Thin Tails)", "Platykurtique (queues fines)", "Платикуртическое (тонкие хвосты)"},
                                    {"All-Moments Gain/Loss (θ=0)", "Gains/Pertes tous moments (θ=0)", "Соотношение прибылей/убытков (θ=0)"},
                                    {"P95 Upside / |P5 Downside|", "Hausse P95 / |Baisse P5|", "Рост P95 / |Падение P5|"}};
    // Turns the state's short key into a sentence: "lepto" takes entry 4, "Leptokurtique (queues
    // épaisses / extrêmes)" in French. A key without a branch is shown as it is.
    const auto note = [&](const std::string& key) -> QString {
      if (key == "significant") return textOf(kNotes[0], l);
      if (key == "marginal") return textOf(kNotes[1], l);
      if (key == "right") return textOf(kNotes[2], l);
      if (key == "left") return textOf(kNotes[3], l);
      if (key == "lepto") return textOf(kNotes[4], l);
      if (key == "platy") return textOf(kNotes[5], l);
      if (key == "omega") return textOf(kNotes[6], l);
      if (key == "tail") return textOf(kNotes[7], l);
      return qs(key);
    };
    std::vector<QWidget*> tiles;
    for (std::size_t i = 0; i < moments.badges.size(); ++i) {
      const MomentBadgeState& b = moments.badges[i];
      // The title is chosen by position while the value, note and tone come from the badge. The
      // state must therefore list its badges in the order of kMomentLabels and hold no more of
      // them than there are labels.
      tiles.push_back(badge(textOf(ct::kMomentLabels[i], l), qs(b.value), note(b.note), b.tone, frame));
    }
    tileGrid(ml, 5, tiles);
    pages_[4]->addWidget(frame);
  }
  if (wf) {
    auto* folds = card("rollingFoldsCard", page);
    auto* fl = new QVBoxLayout(folds);
    fl->addWidget(textLabel(textOf(ct::kFoldsTitle, l), TextStyle::titleSmall, folds, "foldsTitle"));
    // Seven columns are assumed in three places that have to agree: this count, the header loop
    // over kWfColumns and the cells array of each row.
    auto* table = new QTableWidget(static_cast<int>(wf->rows.size()), 7, folds);
    table->setObjectName(QStringLiteral("walkForwardTable"));
    for (int c = 0; c < 7; ++c) table->setHorizontalHeaderItem(c, new QTableWidgetItem(textOf(ct::kWfColumns[c], l)));
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (std::size_t r = 0; r < wf->rows.size(); ++r) {
      const WalkForwardWindowRow& row = wf->rows[r];
      // The cells follow the order of kWfColumns. The first repeats that column's heading before
      // the window's number, so a heading "Fold" and index 3 would read "Fold 3".
      const QString cells[] = {textOf(ct::kWfColumns[0], l) + QStringLiteral(" ") + QString::number(row.windowIndex),
                               qs(ct::wordedParameters(row.parameters, l)), qs(row.inSamplePnl), qs(row.outOfSamplePnl), qs(row.outOfSampleWinRate),
                               qs(row.efficiency), row.outOfSampleProfit ? textOf(ct::kOosProfit, l) : textOf(ct::kOosLoss, l)};
      for (int c = 0; c < 7; ++c) {
        auto* item = new QTableWidgetItem(cells[c]);
        // Column 3 is the out-of-sample profit and column 6 the worded verdict. Both take their
        // colour from the same flag, so they cannot disagree; the other columns keep the theme's
        // colour.
        if (c == 3 || c == 6) item->setForeground(QColor(QString::fromLatin1(row.outOfSampleProfit ? kSuccess : kError)));
        table->setItem(static_cast<int>(r), c, item);
      }
    }
    table->resizeColumnsToContents();
    // The minimum height grows with the rows so that the surrounding layout cannot squeeze the
    // table: five folds ask for 40 + 30 * 5 = 190 pixels.
    table->setMinimumHeight(40 + 30 * static_cast<int>(wf->rows.size()));
    fl->addWidget(table);
    pages_[4]->addWidget(folds);
    auto* combined = card("combinedOosCard", page);
    auto* cl = new QVBoxLayout(combined);
    cl->addWidget(textLabel(textOf(ct::kCombined, l), TextStyle::titleSmall, combined, "combinedTitle"));
    // The order is that of kCombinedItems, which gives each value its title in the loop below.
    // Both hold the four entries that the loop counts.
    const QString values[] = {qs(wf->combinedNetPnl), QString::number(wf->combinedTrades), qs(wf->combinedSharpe),
                              qs(wf->combinedMaxDrawdown)};
    std::vector<QWidget*> tiles;
    for (int i = 0; i < 4; ++i) tiles.push_back(badge(textOf(ct::kCombinedItems[i], l), values[i], {}, CardTone::neutral, combined));
    tileGrid(cl, 4, tiles);
    pages_[4]->addWidget(combined);
  }
  // Crisis.
  {
    // The scenario rule below is appended to the frame's present style sheet. Setting it alone
    // would drop whatever card() had put there.
    auto* frame = card("crisisCard", page);
    // The picked scenario reads as picked; the theme draws a checked button like any other.
    frame->setStyleSheet(frame->styleSheet() +
                         QStringLiteral(" QPushButton#crisisScenario:checked { background-color: rgba(139, 92, 246, 0.28);"
                                        " border: 1px solid #8B5CF6; }"));
    auto* cl = new QVBoxLayout(frame);
    auto* ch = new QHBoxLayout();
    ch->addWidget(textLabel(textOf(ct::kCrisisTitle, l), TextStyle::titleSmall, frame, "crisisTitle"), 1);
    auto* shock = button(in.crisisRunning ? textOf(ct::kSimulating, l) : textOf(ct::kSimulateShock, l), "runCrisisTest", frame);
    shock->setEnabled(!in.crisisRunning);
    connect(shock, &QPushButton::clicked, this, [this] { actions_.runCrisisTest(); });
    ch->addWidget(shock);
    cl->addLayout(ch);
    // Two a row: the four names side by side were wider than the page in Russian.
    auto* chips = new QGridLayout();
    const auto& presets = MacroCrisisScenario::presets();
    // Stays 0 when no preset has the id in in.scenarioId; the name, dates and parameters below are
    // then those of the first preset, with no chip checked. The list must not be empty, since
    // presets[selected] is read without a test.
    std::size_t selected = 0;
    for (std::size_t i = 0; i < presets.size(); ++i) {
      // Translated names exist for the first four presets only, by position. A fifth would appear
      // under the name it carries itself, and the same holds for its name and dates in the panel
      // below.
      auto* chip = button(i < 4 ? textOf(ct::kScenarioNames[i], l) : qs(presets[i].name), "crisisScenario", frame);
      chip->setCheckable(true);
      chip->setChecked(presets[i].id == in.scenarioId);
      if (presets[i].id == in.scenarioId) selected = i;
      // The preset is captured by value, so the handler does not lean on the loop or on the list
      // it was read from.
      connect(chip, &QPushButton::clicked, this, [this, preset = presets[i], chip] {
        // A click on a checked chip unchecks it, so choosing the current scenario again would
        // leave none marked without this line. It comes before the action because selecting a
        // scenario can lead to this page being rebuilt, the chip with it.
        chip->setChecked(true);
        actions_.selectScenario(preset);
      });
      // The index fills the grid row by row: chip 3 goes to row 3 / 2 = 1 and column 3 % 2 = 1.
      chips->addWidget(chip, static_cast<int>(i) / 2, static_cast<int>(i) % 2);
    }
    cl->addLayout(chips);
    const MacroCrisisScenario& sc = presets[selected];
    auto* panel = new QHBoxLayout();
    panel->addWidget(textLabel(selected < 4 ? textOf(ct::kScenarioNames[selected], l) : qs(sc.name), TextStyle::labelLarge, frame,
                               "scenarioName"),
                     1);
    panel->addWidget(textLabel(selected < 4 ? textOf(ct::kScenarioDates[selected], l) : qs(sc.historicalDate), TextStyle::bodySmall,
                               frame, "scenarioDate"));
    cl->addLayout(panel);
    // The loop below pairs these by position with kScenarioParams, so four values are expected, in
    // that order.
    const auto params = crisisScenarioParameters(sc);
    auto* pills = new QHBoxLayout();
    for (int i = 0; i < 4; ++i) {
      pills->addWidget(textLabel(textOf(ct::kScenarioParams[i], l) + QStringLiteral(": ") + qs(params[static_cast<std::size_t>(i)]),
                                 TextStyle::labelMedium, frame, "scenarioParam"));
    }
    cl->addLayout(pills);
    if (in.crisis) {
      const CrisisCardState c = CrisisCardState::fromReport(*in.crisis);
      // The report's own scenario is looked up by id, apart from the picked one: after a run the
      // user may choose another chip, and the outcome must keep the name of the scenario that was
      // tested.
      std::size_t own = 0;
      for (std::size_t i = 0; i < presets.size(); ++i) {
        if (presets[i].id == c.scenarioId) own = i;
      }
      const QString name = own < 4 ? textOf(ct::kScenarioNames[own], l) : qs(in.crisis->scenario.name);
      cl->addWidget(coloured((c.survived ? textOf(ct::kSurvived, l) : textOf(ct::kCritical, l)) + name + QStringLiteral(" (") +
                                 crisisRatingText(c.riskRating, l) + QStringLiteral(")"),
                             c.survived ? kSuccess : kError, frame, "crisisOutcome"));
      std::vector<QWidget*> tiles;
      for (std::size_t i = 0; i < c.badges.size(); ++i) {
        const MomentBadgeState& b = c.badges[i];
        QString value = qs(b.value);
        QString note = qs(b.note);
        // The badge's label decides how its note is worded, whereas its title comes from its
        // position in kCrisisBadges. For the three stressed figures the note holds the unstressed
        // value, which gets the word for "base" in front.
        if (b.label == "stressedDd" || b.label == "stressedNet" || b.label == "stressedSharpe") note = textOf(ct::kBase, l) + note;
        if (b.label == "preservation") note = crisisRatingText(b.note, l);
        // The note is a key here, not text: "tolerance" has its own words, and any other value
        // reads as severe.
        if (b.label == "marginCall") note = b.note == "tolerance" ? textOf(ct::kTolerance, l) : textOf(ct::kSevere, l);
        if (b.label == "recovery") {
          // The state gives a bare number, so the unit is added here in the user's language.
          value += textOf(ct::kTradesSuffix, l);
          note = textOf(ct::kDrawdownExit, l);
        }
        tiles.push_back(badge(textOf(ct::kCrisisBadges[i], l), value, note, b.tone, frame));
      }
      tileGrid(cl, 3, tiles);
    }
    pages_[4]->addWidget(frame);
  }
  // Basket.
  {
    auto* frame = card("basketCard", page);
    auto* bl = new QVBoxLayout(frame);
    auto* bh = new QHBoxLayout();
    bh->addWidget(textLabel(textOf(ct::kBasketTitle, l), TextStyle::titleSmall, frame, "basketTitle"), 1);
    auto* simulate = button(in.basketRunning ? textOf(ct::kSimulatingBasket, l) : textOf(ct::kSimulateBasket, l), "runBasket", frame);
    simulate->setEnabled(!in.basketRunning);
    connect(simulate, &QPushButton::clicked, this, [this] { actions_.runBasket(); });
    bh->addWidget(simulate);
    bl->addLayout(bh);
    if (in.basket) {
      const PortfolioBasketState b = PortfolioBasketState::fromReport(*in.basket);
      // Entries 0 and 1 are two alternatives for the first badge; each later entry belongs to one
      // badge. That is why there is one note more than there are badges.
      static constexpr Tr kBasketNotes[] = {
          {"Variance Reduction Achieved (DR > 1.0)", "Réduction de Variance Atteinte (DR > 1,0)", "Снижение дисперсии достигнуто (DR > 1.0)"},
          {"Concentrated Exposure (DR ≤ 1.0)", "Exposition Concentrée (DR ≤ 1,0)", "Концентрированная экспозиция (DR ≤ 1.0)"},
          {"Cross-asset risk-adjusted return", "Rendement ajusté au risque multi-actifs", "Кросс-активная доходность с поправкой на риск"},
          {"Pooled equity drawdown", "Drawdown du capital mutualisé", "Просадка общего капитала"},
          {"Combined trade executions", "Exécutions de trades combinées", "Совокупные исполнения сделок"}};
      std::vector<QWidget*> tiles;
      for (std::size_t i = 0; i < b.badges.size(); ++i) {
        // The first badge picks between the first two notes by its key. The others skip one place:
        // badge 1 takes entry 2 and badge 3 takes entry 4, the last, so a fifth badge would need a
        // sixth note.
        const QString note = i == 0 ? textOf(kBasketNotes[b.badges[0].note == "reduced" ? 0 : 1], l) : textOf(kBasketNotes[i + 1], l);
        tiles.push_back(badge(textOf(ct::kBasketBadges[i], l), qs(b.badges[i].value), note, b.badges[i].tone, frame));
      }
      tileGrid(bl, 4, tiles);
      if (!b.assets.empty()) {
        bl->addWidget(textLabel(textOf(ct::kMatrix, l), TextStyle::titleSmall, frame, "matrixTitle"));
        // One column more than there are assets, since column 0 holds their names: three assets
        // make a table of three rows and four columns.
        auto* table = new QTableWidget(static_cast<int>(b.assets.size()), static_cast<int>(b.assets.size()) + 1, frame);
        table->setObjectName(QStringLiteral("correlationMatrix"));
        table->setHorizontalHeaderItem(0, new QTableWidgetItem(textOf(ct::kAsset, l)));
        table->verticalHeader()->hide();
        for (std::size_t i = 0; i < b.assets.size(); ++i) {
          // A file's market goes by the file's name: the "CUSTOM." every such market shares left
          // the narrow columns room for nothing else.
          QString shortName = qs(b.assets[i]);
          // Seven is the length of "CUSTOM.", so "CUSTOM.GOLD" is shown as "GOLD". The tooltips
          // keep the full name, which tells apart two markets whose short names are the same.
          if (shortName.startsWith(QStringLiteral("CUSTOM."))) shortName.remove(0, 7);
          auto* head = new QTableWidgetItem(shortName);
          head->setToolTip(qs(b.assets[i]));
          table->setHorizontalHeaderItem(static_cast<int>(i) + 1, head);
          table->setItem(static_cast<int>(i), 0, new QTableWidgetItem(shortName));
          // item() gives null for a cell never set, so the tooltip can only follow the setItem
          // call above.
          table->item(static_cast<int>(i), 0)->setToolTip(qs(b.assets[i]));
          for (std::size_t j = 0; j < b.matrix[i].size(); ++j) {
            // Shifted by one to leave the name column free: matrix[0][2] lands in row 0, column 3.
            // The matrix needs a row for each asset, in the order of the assets.
            table->setItem(static_cast<int>(i), static_cast<int>(j) + 1, new QTableWidgetItem(qs(b.matrix[i][j])));
          }
        }
        table->resizeColumnsToContents();
        table->setMinimumHeight(40 + 30 * static_cast<int>(b.assets.size()));
        bl->addWidget(table);
      }
    }
    pages_[4]->addWidget(frame);
  }
}

}  // namespace zedevid
