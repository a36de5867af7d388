/*
 * Holds the fixed wording of the walkthrough as a set of switches from a step to its text. The
 * functions share no state and call nothing of one another, so they can run in any order and for
 * any step, not just the one on screen: the stepper asks for the tag and subtitle of all the steps
 * at once. One function yields a plain string, four yield one text in three languages, and the
 * last builds a list of features. A value outside the enumerators never fails; it gives a default
 * that the callers can still draw.
 */
#include "app/features/walkthrough/application/walkthrough_texts.h"

namespace zedevid {

// The view points at a string literal, which lives as long as the program, so a caller may keep it
// without copying. The two-digit number is typed into the text and not derived from the step's
// value: when steps are reordered, the numbers here and in walkthroughBadge() have to be changed
// by hand.
std::string_view walkthroughStepTag(WalkthroughStep step) {
  switch (step) {
    case WalkthroughStep::theForge: return "01. Vud Adava";
    case WalkthroughStep::timeMachine: return "02. Raru Didezur";
    case WalkthroughStep::multiBrokerCockpit: return "03. Cockpit";
    // The single ampersand is plain text at this level. A label shows it as it stands, while a
    // push button would take it as a shortcut mark, so the screen doubles it with walkButtonText()
    // just for buttons. Doubling it here would put two ampersands into the mobile indicator's
    // label.
    case WalkthroughStep::youtubeCommunity: return "04. Importer & Hub";
  }
  // Reached only by a value cast from outside the enumerators. The tag falls back to the first
  // step, so a card still has a caption, while the other functions here return an empty value. The
  // switch has no default case, which lets a compiler warn when a new enumerator is left without a
  // text.
  return "01. Vud Adava";
}

// The short line under the tag on the step cards, the mini cards and the mobile indicator. The
// cards of a row share its width equally, so a long subtitle in just one language makes that row
// tight. Check the length of all three texts when changing one.
Tr walkthroughSubtitle(WalkthroughStep step) {
  switch (step) {
    // The three strings are told apart by position alone: English, French, Russian. Swapping two
    // of them still compiles and shows the wrong language, so a new text has to keep this order.
    case WalkthroughStep::theForge: return {"Visual Algorithms", "Algorithmes Visuels", "Визуальные алгоритмы"};
    case WalkthroughStep::timeMachine: return {"Bar-by-Bar Audit", "Audit Bougie par Bougie", "Аудит по барам"};
    case WalkthroughStep::multiBrokerCockpit:
      return {"Direct API & Circuit Breaker", "API Directe & Coupe-Circuit", "Прямой API и предохранитель"};
    case WalkthroughStep::youtubeCommunity:
      return {"Video-to-Bot & 100% Free", "Vidéo-en-Bot & 100% Gratuit", "Видео в бота и 100% бесплатно"};
  }
  // A value-initialised Tr for a value outside the enumerators: no exception and no borrowed text
  // from another step.
  return {};
}

// The headline of a step, a full sentence where the subtitle is a few words. It is chosen by the
// step alone; the language is picked later by the caller through in(), so a change of language
// needs no second lookup here.
Tr walkthroughTitle(WalkthroughStep step) {
  switch (step) {
    case WalkthroughStep::theForge:
      return {"Build your trading algorithms without a single line of code",
              "Construisez vos algorithmes de trading sans une seule ligne de code",
              "Создавайте торговые алгоритмы без единой строчки кода"};
    case WalkthroughStep::timeMachine:
      return {"Audit your strategies bar by bar with absolute rigor",
              "Auditez vos stratégies bougie par bougie avec une rigueur absolue",
              "Проверяйте стратегии бар за баром с абсолютной математической строгостью"};
    case WalkthroughStep::multiBrokerCockpit:
      return {"Execute your orders with brokers under absolute guardrails",
              "Exécutez vos ordres auprès des courtiers sous des garde-fous absolus",
              "Исполняйте ордера у брокеров под абсолютным контролем рисков"};
    case WalkthroughStep::youtubeCommunity:
      return {"Convert any video into an algorithm and share freely",
              "Convertissez n'importe quelle vidéo en algorithme et partagez librement",
              "Превращайте любые видео в алгоритмы и свободно делитесь ими"};
  }
  // Same fallback as the subtitle: an empty text instead of the first step's, so a wrong value
  // doesn't pass for a real step.
  return {};
}

// Both the step's number and the total are written out in the strings, in each language. The
// screen's own counter is computed from kWalkthroughStepCount, so the two can drift apart: a fifth
// step would mean editing the "4" in all twelve strings here, while the counter would follow the
// constant by itself.
Tr walkthroughBadge(WalkthroughStep step) {
  switch (step) {
    case WalkthroughStep::theForge:
      return {"STEP 1 OF 4 • NO-CODE CREATION ENGINE", "ÉTAPE 1 SUR 4 • MOTEUR DE CRÉATION NO-CODE",
              "ШАГ 1 ИЗ 4 • NO-CODE КОНСТРУКТОР"};
    case WalkthroughStep::timeMachine:
      return {"STEP 2 OF 4 • AUDIT & MATHEMATICAL PROOF", "ÉTAPE 2 SUR 4 • AUDIT & PREUVE MATHÉMATIQUE",
              "ШАГ 2 ИЗ 4 • АУДИТ И МАТЕМАТИЧЕСКОЕ ДОКАЗАТЕЛЬСТВО"};
    case WalkthroughStep::multiBrokerCockpit:
      return {"STEP 3 OF 4 • BROKER CONNECTIVITY & SAFETY", "ÉTAPE 3 SUR 4 • CONNECTIVITÉ BROKER & SÉCURITÉ",
              "ШАГ 3 ИЗ 4 • ПОДКЛЮЧЕНИЕ БРОКЕРОВ И БЕЗОПАСНОСТЬ"};
    case WalkthroughStep::youtubeCommunity:
      return {"STEP 4 OF 4 • WEB CONTENT TO BOT & TRANSPARENCY", "ÉTAPE 4 SUR 4 • CONTENU WEB EN BOT & TRANSPARENCE",
              "ШАГ 4 ИЗ 4 • ВЕБ-КОНТЕНТ В БОТА И ПРОЗРАЧНОСТЬ"};
  }
  return {};
}

// Long texts are split over several literals, which the compiler joins; only a comma starts the
// next language. The blank at the end of a split line is the space between two words, so dropping
// it glues them together. Dropping a comma instead merges two languages into one text and moves
// the later ones up a place.
Tr walkthroughDescription(WalkthroughStep step) {
  switch (step) {
    case WalkthroughStep::theForge:
      return {"Vud Adava allows you to visually assemble complex strategies using reusable atomic condition blocks "
              "(RSI, EMA, Bollinger, ATR). No more late nights debugging scripts.",
              "Vud Adava vous permet d'assembler visuellement des stratégies complexes à l'aide de blocs de conditions "
              "atomiques réutilisables (RSI, EMA, Bollinger, ATR). Fini les nuits blanches à déboguer des scripts.",
              "Vud Adava позволяет визуально собирать сложные стратегии из готовых атомарных блоков условий (RSI, EMA, "
              "Bollinger, ATR). Больше никаких бессонных ночей за отладкой скриптов."};
    case WalkthroughStep::timeMachine:
      return {"Before risking a single dollar of real capital, Raru Didezur replays full market history with zero "
              "extrapolation. Measure the true mathematical expectancy of your algorithm.",
              "Avant de risquer le moindre dollar de capital réel, Raru Didezur rejoue l'historique complet du marché "
              "sans aucune extrapolation. Mesurez l'espérance mathématique réelle de votre algorithme.",
              "Прежде чем рисковать реальным капиталом, Raru Didezur воспроизведет полную историю рынка без "
              "экстраполяции. Оцените истинное математическое ожидание вашего алгоритма."};
    case WalkthroughStep::multiBrokerCockpit:
      // The blank before the colon in the French text is that language's punctuation rule, not a
      // slip; the feature texts below follow it too.
      return {"Your funds never transit through third parties: they remain secure with your regulated brokers. Zedevid "
              "connects directly via low-latency API with real-time account protection.",
              "Vos fonds ne transitent jamais par des tiers : ils restent sécurisés chez vos courtiers régulés. Zedevid "
              "se connecte directement via API basse latence avec une protection en temps réel du compte.",
              "Ваши средства никогда не проходят через третьих лиц: они остаются у ваших регулируемых брокеров. Zedevid "
              "подключается напрямую через низколатентный API с защитой счета в реальном времени."};
    case WalkthroughStep::youtubeCommunity:
      // Seven literals make three texts here: two for English, three for French and two for
      // Russian. Count the commas, not the lines, when editing.
      return {"No more tedious script writing after watching a YouTube tutorial. Paste the link, our AI structures the "
              "strategy into Vud Adava. And 100% of shared strategies are free and cloneable.",
              "Plus besoin d'écrire des scripts fastidieux après avoir regardé un tutoriel YouTube. Collez le lien, "
              "notre IA structure la stratégie dans Vud Adava. Et 100% des stratégies partagées sont gratuites et "
              "clonables.",
              "Больше не нужно писать скрипты вручную после просмотра видео на YouTube. Вставьте ссылку, и наш ИИ "
              "перенесет стратегию в Vud Adava. 100% опубликованных стратегий бесплатны и доступны для клонирования."};
  }
  return {};
}

// Builds a new vector on each call and hands it to the caller, in the order written. A braced list
// is copied into the vector, so the texts are made and then copied; fetch the list once for a
// build of the view and not on each paint.
std::vector<WalkthroughFeature> walkthroughFeatures(WalkthroughStep step) {
  switch (step) {
    case WalkthroughStep::theForge:
      // Each entry nests its braces in the order of WalkthroughFeature: the title in three
      // languages, the description in three languages, then the accent. The accent is std::nullopt
      // in this step and the next two, which leaves the colour to whoever draws the feature.
      return {
          {{"Visual assembly of AND / OR logic conditions", "Assemblage visuel de conditions logiques ET / OU",
            "Визуальная сборка логических условий И / ИЛИ"},
           {"Combine indicators, trend filters, and entry or exit triggers in a fluid canvas.",
            "Combinez indicateurs, filtres de tendance et déclencheurs d'entrée ou de sortie dans un canvas fluide.",
            "Объединяйте индикаторы, трендовые фильтры и триггеры входа/выхода на удобном холсте."},
           std::nullopt},
          {{"Ultra-fast rolling indicator calculations in real time",
            "Calculs d'indicateurs glissants ultra-rapides en temps réel",
            "Сверхбыстрый расчет скользящих индикаторов в реальном времени"},
           {"In-memory optimized calculation engine ensuring instant responsiveness on every price tick.",
            "Moteur de calcul optimisé en mémoire assurant une réactivité instantanée à chaque variation de cours.",
            "Оптимизированный в памяти движок вычислений обеспечивает мгновенную реакцию на каждое изменение цены."},
           std::nullopt},
          {{"Automated trailing stop loss and dynamic take profit",
            "Gestion automatique du Stop Loss suiveur et des TP dynamiques",
            "Автоматический трейлинг-стоп и динамический тейк-профит"},
           {"Adjust your exits automatically based on ATR volatility or fixed risk/reward ratios.",
            "Ajustez vos sorties automatiquement en fonction de la volatilité ATR ou de ratios risque/rendement fixes.",
            "Автоматически корректируйте выходы на основе волатильности ATR или фиксированных коэффициентов "
            "риск/прибыль."},
           std::nullopt},
      };
    case WalkthroughStep::timeMachine:
      return {
          {{"High-fidelity bar-by-bar simulation", "Simulation bougie par bougie haute fidélité",
            "Точная симуляция бар за баром"},
           {"Every historical candle replayed in order, with spread and slippage in the fills.",
            "Chaque bougie historique rejouée dans l'ordre, avec le spread et le slippage dans les exécutions.",
            "Каждая историческая свеча воспроизводится по порядку, со спредом и проскальзыванием в исполнении."},
           std::nullopt},
          {{"Comprehensive analytics: Max Drawdown, Win Rate, Profit Factor",
            "Analyse complète : Max Drawdown, Win Rate, Profit Factor",
            "Полная аналитика: максимальная просадка, винрейт, профит-фактор"},
           {"Comprehensive quantitative reports with return distributions and audited Sharpe ratio.",
            "Rapports quantitatifs complets avec distribution des rendements et ratio de Sharpe audité.",
            "Подробные количественные отчеты с распределением доходности и проверенным коэффициентом Шарпа."},
           std::nullopt},
          {{"SHA-256 cryptographic proof and tamper-evident ledger",
            "Preuve cryptographique SHA-256 et journal infalsifiable",
            "Криптографическое доказательство SHA-256 и неизменяемый журнал"},
           {"Every simulation generates a unique fingerprint certifying the mathematical validity of the model without "
            "bias.",
            "Chaque simulation génère une empreinte unique attestant de la validité mathématique du modèle sans "
            "complaisance.",
            "Каждая симуляция генерирует уникальный отпечаток, подтверждающий математическую достоверность модели без "
            "подгонки."},
           std::nullopt},
      };
    case WalkthroughStep::multiBrokerCockpit:
      // The third broker's web address is typed into all three titles and not taken from
      // kWalkthroughThirdBroker, so a change of that constant has to be repeated here.
      return {
          {{"Direct multi-broker connection (IG, IBKR, Bybit.com)", "Connexion directe multi-broker (IG, IBKR, Bybit.com)",
            "Прямое подключение к брокерам (IG, IBKR, Bybit.com)"},
           {"Direct routing via FIX / REST WebSocket ultra-low latency API with zero custody of your funds.",
            "Routage direct via API FIX / REST WebSocket ultra-basse latence sans conservation de vos fonds.",
            "Прямая маршрутизация через сверхбыстрые FIX / REST WebSocket API без хранения ваших средств."},
           std::nullopt},
          {{"Circuit Breaker & 0ms Risk Guardian", "Coupe-circuit & Risk Guardian 0ms", "Предохранитель и 0мс Risk Guardian"},
           {"Automatic emergency shutdown and instant stream kill if maximum daily drawdown is reached.",
            "Arrêt d'urgence automatique et coupure instantanée des flux si le drawdown journalier maximal est atteint.",
            "Автоматическая аварийная остановка и отключение потоков при достижении максимальной дневной просадки."},
           std::nullopt},
          {{"Dynamic lot sizing based on account equity", "Dimensionnement dynamique des lots selon le capital",
            "Динамический расчет размера лота по капиталу"},
           {"Risk allocation automatically calculated to the tick based on each account's available balance.",
            "Allocation de risque calculée automatiquement au tick près selon le solde disponible de chaque compte.",
            "Расчет риска с точностью до тика в зависимости от доступного баланса на каждом счете."},
           std::nullopt},
      };
    case WalkthroughStep::youtubeCommunity:
      // The one step whose features carry accents: red, orange and green, one for each entry. The
      // colour belongs to the entry and not to its position, so it moves along when the entries
      // are reordered.
      return {
          {{"1-Click YouTube Strategy Importer", "YouTube Strategy Importer en 1 clic", "Импорт стратегий с YouTube в 1 клик"},
           {"Automatic AI extraction of entry rules, exit rules, and indicators from any video.",
            "Extraction automatique par IA des règles d'entrée, de sortie et des indicateurs depuis n'importe quelle "
            "vidéo.",
            "Автоматическое извлечение правил входа, выхода и индикаторов из любого видео с помощью ИИ."},
           WalkthroughAccent::alertRed},
          {{"100% Free & Zero Scam Policy", "Politique 100% Gratuit & Zéro Arnaque", "Политика 100% бесплатно и без скама"},
           {"Categorical refusal of paid signal sellers: every community strategy is 100% open and free.",
            "Refus catégorique des vendeurs de signaux payants : chaque stratégie communautaire est 100% libre et "
            "gratuite.",
            "Категорический отказ от платных сигналов: каждая стратегия сообщества на 100% открыта и бесплатна."},
           WalkthroughAccent::warningOrange},
          {{"Open-Source Cloning & Collaboration", "Clonage & Collaboration Open-Source",
            "Клонирование и опенсорс сотрудничество"},
           {"Download, customize, and backtest top creators' algorithms without spending a dime.",
            "Téléchargez, personnalisez et backtestez les algorithmes des meilleurs créateurs sans débourser un centime.",
            "Загружайте, настраивайте и тестируйте алгоритмы ведущих авторов совершенно бесплатно."},
           WalkthroughAccent::profitGreen},
      };
  }
  // An empty list for a value outside the enumerators: a loop over it simply draws nothing, but a
  // caller must not index into it unchecked.
  return {};
}

}  // namespace zedevid
