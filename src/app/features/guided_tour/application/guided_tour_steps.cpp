/*
 * Builds the fixed step lists that the controller puts into its state when a tour starts. Each
 * call makes a new list, and the order of its entries is the order of the tour: the controller
 * walks it by index, and the same index goes to analytics as step_index. Moving or inserting a
 * step therefore shifts the number reported for the ones after it. The main tour names branches
 * and no tabs, while the strategy tour names tabs and no branches. A single helper fills in each
 * step, which keeps the insets alike on opposite sides.
 */
#include "app/features/guided_tour/application/guided_tour_controller.h"

// The two tours' steps: the target each lights, the shell branch or editor tab it needs, the lit
// window's insets and corners, its glyph (a code point of the icon font) and its texts.

namespace zedevid {

namespace {
// Argument order needs care, because neighbours share a type and a swap still compiles. `branch`
// comes before `tab`: a 2 in the first place means the shell branch of the backtester step, in the
// second the editor's Properties tab. The three doubles that follow are the inset across, the
// inset up and down, and the corner radius.
GuidedTourStep tourStep(const char* target, std::optional<int> branch, std::optional<int> tab, double horizontal,
                        double vertical, double radius, char32_t icon, Tr title, Tr description) {
  GuidedTourStep s;
  // `target` must not be null, as a std::string is assigned from it. It need not be unique within
  // a tour: three strategy steps share one target.
  s.targetId = target;
  s.branchIndex = branch;
  s.forgeTabIndex = tab;
  // The order is left, top, right, bottom, so each inset counts twice in the lit size. With 10 and
  // 8, a target from x 12 to 228 and y 100 to 140 is lit from x 2 to 238 and y 92 to 148: 20 wider
  // and 16 higher.
  s.spotlightInsets = {horizontal, vertical, horizontal, vertical};
  s.cornerRadius = radius;
  s.icon = icon;
  s.title = title;
  s.description = description;
  return s;
}
}  // namespace

// Eight steps, at indexes 0 to 7. Next on index 7 completes the tour, because the controller
// compares the index with the size less one; a step added at the end moves that point by itself.
std::vector<GuidedTourStep> mainNavigationTourSteps() {
  std::vector<GuidedTourStep> s;
  // Branch 0 is a real branch and differs from an empty optional. Code that reads branchIndex has
  // to ask whether it holds a value, not whether the number is nonzero, or this step would count
  // as one without a branch. In the texts, the braces hold English, French and Russian in that
  // order.
  s.push_back(tourStep("nav_dashboard", 0, std::nullopt, 10, 8, 10, 0xE1C1,
                       {"Dashboard Overview", "Tableau de bord", "Панель управления"},
                       {"Your unified command center. Monitor total capital, live performance metrics, and decision feeds across all accounts.",
                        "Votre centre de commande unifié. Retrouvez ici la synthèse de votre capital, le suivi des performances en direct et les flux de décisions.",
                        "Единый центр управления. Отслеживайте капитал, динамику доходности и синхронизацию счетов."}));
  s.push_back(tourStep("nav_strategy_hub", 1, std::nullopt, 10, 8, 10, 0xE6A2,
                       {"Strategy Hub & Vud Adava", "Hub de Stratégies & Ve Vozud", "Центр стратегий & Dadediz"},
                       {"The algorithmic workshop. Build no-code strategies, explore the community library, or convert YouTube videos via AI.",
                        "L'atelier algorithmique. Concevez vos stratégies sans code, explorez la bibliothèque communautaire, ou importez des vidéos YouTube avec l'IA.",
                        "Алгоритмическая лаборатория. Создавайте стратегии без кода, изучайте сообщество или импортируйте из YouTube."}));
  s.push_back(tourStep("nav_backtester", 2, std::nullopt, 10, 8, 10, 0xE2A3,
                       {"Strategy Backtester", "Testeur de stratégie", "Тестер стратегий"},
                       {"Simulation engine. Replay strategies on historical candles before trading real capital.",
                        "Le moteur de simulation. Rejouez vos stratégies sur les bougies historiques avant de trader du capital réel.",
                        "Прогон стратегий на исторических свечах перед торговлей реальным капиталом."}));
  s.push_back(tourStep("nav_portfolio", 3, std::nullopt, 10, 8, 10, 0xE062,
                       {"Portfolio & Positions", "Portefeuille & Positions", "Портфель & Позиции"},
                       {"Track active positions, executed orders, and monitor your multi-broker risk exposure in real time.",
                        "Gérez vos positions en direct, vos ordres exécutés et suivez l'exposition globale de votre portefeuille multi-courtiers en temps réel.",
                        "Управляйте открытыми позициями, исполненными ордерами и рисками по всем счетам."}));
  // Up to here the list index and the branch number agree, 0 to 4. That ends with the next step,
  // so neither may be worked out from the other.
  s.push_back(tourStep("nav_vps", 4, std::nullopt, 10, 8, 10, 0xE153,
                       {"24/7 Cloud VPS Runner", "Runner VPS Cloud 24/7", "Облачный VPS-раннер 24/7"},
                       {"Monitor cloud-hosted execution runners for uninterrupted, ultra-low-latency 24/7 automated trading.",
                        "Supervisez vos serveurs hébergés pour assurer une exécution sans latence et sans coupure de vos stratégies 24h/24 et 7j/7.",
                        "Мониторинг удаленных раннеров для непрерывного исполнения стратегий без задержек."}));
  // Without a branch the step itself asks for no change of page. Its inset across is 8 where the
  // other steps of this tour have 10, so the lit window is 16 wider than the target and not 20.
  s.push_back(tourStep("nav_connect_broker", std::nullopt, std::nullopt, 8, 8, 10, 0xE102,
                       {"Connect Broker", "Connecter un courtier", "Подключить брокера"},
                       {"Securely link your real or demo accounts at the supported brokers for automated execution.",
                        "Reliez en toute sécurité vos comptes réels ou démo chez les courtiers pris en charge pour automatiser l'exécution.",
                        "Безопасное подключение реальных или демо-счетов у поддерживаемых брокеров для автоматической торговли."}));
  // The insets and corners match those of the steps with a branch, yet this one has none: the look
  // of the lit window says nothing about whether a step belongs to a branch.
  s.push_back(tourStep("nav_whats_new", std::nullopt, std::nullopt, 10, 8, 10, 0xE348,
                       {"What's New & Release Notes", "Nouveautés & Version", "Что нового & Версии"},
                       {"Check the latest features, enhancements, and platform updates delivered to Zedevid.",
                        "Découvrez les dernières fonctionnalités, améliorations et notes de version déployées régulièrement.",
                        "Узнайте о последних обновлениях и улучшениях платформы Zedevid."}));
  // Index 7 but branch 5, because the two steps before it take a place in the list and have no
  // branch.
  s.push_back(tourStep("nav_settings", 5, std::nullopt, 10, 8, 10, 0xE154,
                       {"Settings & AI API Keys", "Paramètres & Clés IA", "Настройки & Ключи ИИ"},
                       {"Manage your AI model API keys (Gemini, Claude, DeepSeek, OpenAI), trade alerts, and risk management rules.",
                        "Configurez vos clés API d'intelligence artificielle (Gemini, Claude, DeepSeek, OpenAI), vos alertes et vos règles de gestion du risque.",
                        "Управление API-ключами ИИ (Gemini, Claude, DeepSeek, OpenAI), уведомлениями и лимитами рисков."}));
  return s;
}

// Eleven steps, at indexes 0 to 10. They ask for tab 2 at indexes 0 to 3, tab 0 at 4 to 7, tab 1
// at 8, and no tab at 9 and 10. startStrategyTour takes its start index from this list, so a
// caller that wants to begin with the triggers passes 4, and a step inserted before that point
// changes what 4 means.
std::vector<GuidedTourStep> strategyCreationTourSteps() {
  std::vector<GuidedTourStep> s;
  // The tour opens on tab 2 because tab numbers follow the editor's tabs and not the order of the
  // tour. The vertical inset of 6 makes the lit window 12 higher than the target, so a target 30
  // high is lit over 42.
  s.push_back(tourStep("forge_tab_properties", std::nullopt, 2, 10, 6, 10, 0xE162,
                       {"Properties Tab", "Onglet Propriétés", "Вкладка «Свойства»"},
                       {"The Properties tab defines the core DNA of your strategy: candle duration, active mathematical indicators, allocated capital, and order settings.",
                        "L'onglet Propriétés rassemble l'ADN de votre stratégie : horizon temporel, indicateurs techniques actifs, capital et paramètres d'exécution.",
                        "Вкладка свойств определяет основу стратегии: длительность свечи, активные индикаторы, стартовый капитал и параметры ордеров."}));
  // With 8 on each side, the lit window is 16 larger than the target both across and down.
  s.push_back(tourStep("forge_strategy_name_field", std::nullopt, 2, 8, 8, 12, 0xE17F,
                       {"Strategy Name", "Nom de la stratégie", "Название стратегии"},
                       {"Give your strategy a clear and descriptive name here. Assign it a unique identity to easily track it across your strategy lists and performance charts.",
                        "Définissez ici un nom clair et explicite pour votre stratégie. Donnez-lui une identité unique pour la retrouver facilement dans vos listes et graphiques de performance.",
                        "Задайте понятное и информативное имя для вашей стратегии. Это позволит легко находить ее в списках и графиках доходности."}));
  // The tab is repeated on each step that needs it, since startStrategyTour can begin at any
  // index: started at 2, the tour has no earlier step that could have chosen Properties.
  s.push_back(tourStep("forge_resolutions_section", std::nullopt, 2, 8, 8, 12, 0xE087,
                       {"Candle Duration (Timeframe)", "Temps total d'une bougie (Timeframe)", "Длительность свечи (Таймфрейм)"},
                       {"Choose the total time represented by each candle (M1, M5, M15, H1, D1...). For our RSI strategy, a timeframe like M15 or H1 provides an optimal balance between responsiveness and market noise filtering.",
                        "Choisissez la durée totale représentée par chaque chandelier (M1, M5, M15, H1, D1...). Chaque bougie synthétise les prix sur cet intervalle. Pour notre stratégie RSI, une résolution M15 ou H1 offre un excellent équilibre entre réactivité et réduction du bruit.",
                        "Выберите длительность каждой свечи (M1, M5, M15, H1, D1...). Для стратегии RSI таймфрейм M15 или H1 обеспечивает оптимальный баланс между чувствительностью и фильтрацией шума."}));
  // Previous from the Triggers step arrives here after tab 0 was asked for. Left without a tab of
  // its own, this step would stay on Triggers while its target belongs to Properties.
  s.push_back(tourStep("forge_indicators_section", std::nullopt, 2, 8, 8, 12, 0xE038,
                       {"RSI Indicator (Momentum)", "Indicateur RSI (Momentum)", "Индикатор RSI (Моментум)"},
                       {"Add the RSI (standard 14 periods) via the '+' button. This oscillator measures price momentum between 0 and 100. In oversold territory (< 30), the market is undervalued: that is our potential buy signal!",
                        "Ajoutez le RSI (14 périodes) via le bouton '+'. Cet oscillateur mesure la vélocité des prix entre 0 et 100. Un niveau sous 30 signale une survente : le marché est sous-évalué, marquant notre opportunité d'achat !",
                        "Добавьте RSI (стандартный период 14) с помощью кнопки '+'. Значение ниже 30 сигнализирует о перепроданности: это наш сигнал на покупку!"}));
  // Here the tour moves from tab 2 to tab 0. As with branches, 0 is a value and not "none", so
  // forgeTabIndex has to be tested for presence and not for being nonzero.
  s.push_back(tourStep("forge_tab_triggers", std::nullopt, 0, 8, 6, 10, 0xE1B4,
                       {"Triggers Tab", "Onglet Déclencheurs (Triggers)", "Вкладка «Триггеры»"},
                       {"Let's head back to Triggers to build the entry logic. This is where your trading ideas are converted into precise algorithmic rules.",
                        "Revenons aux Déclencheurs pour bâtir la logique d'entrée en position. C'est ici que nous traduisons vos idées de trading en conditions algorithmiques précises.",
                        "Перейдем во вкладку триггеров для построения логики входа. Здесь торговые правила превращаются в алгоритмические условия."}));
  // First of three steps in a row, at indexes 5 to 7, that light the same target. They share tab,
  // insets and corners as well, so the lit window can stay where it is while the card goes through
  // three subjects. A change to these numbers in one of them would make the window jump between
  // steps, so change them together.
  s.push_back(tourStep("forge_condition_builder", std::nullopt, 0, 8, 8, 14, 0xE0E5,
                       {"RSI Entry Rule (Oversold)", "Règle d'Entrée RSI (Survente)", "Правило входа по RSI"},
                       {"In the condition canvas, assemble the 'RSI < 30' rule. As soon as RSI dips below 30, the buy signal is triggered to capture an upward rebound.",
                        "Sur le canevas de conditions, nous assemblons le signal : 'RSI < 30'. Dès que le RSI entre en zone de survente, l'intention d'achat est déclenchée pour capturer le rebond haussier.",
                        "На холсте условий собираем правило 'RSI < 30'. Как только RSI опускается ниже 30, срабатывает сигнал на покупку для захвата отскока."}));
  // Analytics send the same target_id for this step as for its two neighbours, so only step_index
  // tells them apart. A view that follows the tour must not wait for a new targetId before it
  // redraws: between indexes 5, 6 and 7 only the glyph and the texts differ.
  s.push_back(tourStep("forge_condition_builder", std::nullopt, 0, 8, 8, 14, 0xE1E0,
                       {"Full Candle Duration (Validation)", "Temps total d'une bougie (Validation)", "Полное время свечи"},
                       {"The 'Full Candle Time' condition ensures that the candle is 100% closed before placing an order. This prevents entering on false breakouts or unstable in-candle repainting.",
                        "La règle 'Temps total d'une bougie' vérifie que la bougie est clôturée à 100% avant d'exécuter l'ordre. Cela protège la stratégie contre les faux signaux intra-bougie et le repainting des indicateurs.",
                        "Условие 'Полное время свечи' гарантирует, что свеча закрыта на 100% перед открытием сделки, предотвращая ложные сигналы внутри свечи."}));
  // Next from here changes both the target and the tab, and Previous changes neither, as index 6
  // has the same ones.
  s.push_back(tourStep("forge_condition_builder", std::nullopt, 0, 8, 8, 14, 0xE304,
                       {"Time Slot: Custom or Market Session", "Time Slot : Perso ou Marché", "Тайм-слот: Свой или Рынок"},
                       {"The Time Slot filter ensures you only trade during high-liquidity hours. You have 2 modes: 'Custom' for fixed hours (e.g., 08:00 - 17:30) or 'Market Calibrated' to automatically match official exchange sessions (London, New York, Tokyo...).",
                        "Le filtre Time Slot restreint les prises de position aux heures favorables. Deux modes sont disponibles : 'Perso' (vos propres plages horaires, ex: 08:00 - 17:30) ou 'Claqué au marché visé' pour aligner automatiquement le trading sur les sessions officielles (Londres, New York, Tokyo...).",
                        "Фильтр времени позволяет торговать в период максимальной ликвидности. Доступно 2 режима: 'Свой' (фиксированные часы) или 'По рынку' (синхронизация с биржами Лондона, Нью-Йорка и т.д.)."}));
  // Tab 1 comes after tab 0 in the editor and also in the tour, but tab 2 was shown first, so the
  // sequence is 2, 0, 1. The insets and corners are those of the Triggers tab step, 8, 6 and 10.
  s.push_back(tourStep("forge_tab_functions", std::nullopt, 1, 8, 6, 10, 0xE1FF,
                       {"Orders, Stop Loss & Take Profit", "Gestion des Ordres, Stop Loss & Take Profit", "Управление ордерами, SL и TP"},
                       {"Always protect your capital! Configure Stop Loss (SL) to cut losses if the market moves against you, Take Profit (TP) to lock in gains, and a sound position size.",
                        "Protégez toujours votre capital ! Dans cet onglet, définissez un Stop Loss (SL) pour couper les pertes si le cours s'inverse, un Take Profit (TP) pour sécuriser vos bénéfices, et la taille de position adaptée.",
                        "Защищайте свой капитал! Настройте Stop Loss для ограничения убытков, Take Profit для фиксации прибыли и расчет объема позиции."}));
  // With no tab, the step leaves the editor on whichever one is open. After index 8 that is tab 1
  // unless the trader has picked another; in a tour started at index 9 it is the tab that was open
  // before. Text or behaviour added here should therefore not count on a certain tab being
  // visible.
  s.push_back(tourStep("forge_btn_copilot", std::nullopt, std::nullopt, 8, 8, 10, 0xE412,
                       {"AI Copilot Assistant", "Assistant IA Copilot", "AI-помощник Copilot"},
                       {"Need help? The AI Copilot can analyze your strategy, suggest volatility filters, or optimize your parameters in real time.",
                        "Besoin d'aide ? Le Copilot IA peut analyser votre stratégie, vous suggérer des filtres de volatilité supplémentaires ou optimiser vos paramètres en direct.",
                        "Нужна помощь? AI Copilot проанализирует стратегию, предложит дополнительные фильтры волатильности и оптимизирует параметры."}));
  // The tour cannot know that the trader built its rules, so its last step does not say so.
  s.push_back(tourStep("forge_btn_backtest", std::nullopt, std::nullopt, 8, 8, 10, 0xE13C,
                       {"Validate with Backtester", "Valider avec le Backtester", "Запуск бэктеста"},
                       {"Once your RSI + Time Slot rules are in place, click 'Backtest' to simulate the strategy on historical market data and review its win rate, profit, and drawdown.",
                        "Une fois vos règles RSI + Time Slot en place, cliquez sur 'Lancer le backtest' pour simuler son comportement sur l'historique de marché réel et analyser sa profitabilité, son winrate et son drawdown.",
                        "Когда правила RSI + Тайм-слот заданы, нажмите 'Запустить бэктест', чтобы проверить результативность, винрейт и просадку на исторических данных."}));
  // The step added last has index 10, where Next meets 10 >= 11 - 1 and completes the tour. The
  // same count limits the start index, so the list must keep at least one step.
  return s;
}

}  // namespace zedevid
