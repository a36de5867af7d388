/*
 * Takes pasted PineScript, passes each edit to a controller and shows what the controller found:
 * lines removed, indicators, and whether a local conversion is possible. The fields of the dialog
 * hold little more than the error flag; render() reads the rest from the controller after each
 * change. Both action buttons end in apply(), which hands the prompt over, closes the dialog and
 * then imports locally, sends, or notifies. The caller supplies these actions as callbacks, and
 * the function at the end supplies the closing one.
 */
#include "app/features/ai/presentation/pine_script_import_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

#include "app/core/widgets/modal_overlay.h"
#include "app/core/widgets/qt_text.h"
#include "app/core/widgets/role_widgets.h"
#include "domain/core/text.h"

namespace zedevid {

namespace {

constexpr Tr kTitle{"Import PineScript Strategy", "Importer une stratégie PineScript", "Импортировать стратегию PineScript"};
constexpr Tr kIntro{
    "Paste your TradingView PineScript (v4/v5) strategy or indicator code below. The AI will translate its "
    "indicators, entry/exit rules, and risk management into Zedevid.",
    "Collez votre code de stratégie ou indicateur TradingView PineScript (v4/v5) ci-dessous. L'IA traduira ses "
    "indicateurs, ses règles d'entrée/sortie et sa gestion du risque dans Zedevid.",
    "Вставьте код стратегии или индикатора TradingView PineScript (v4/v5) ниже. ИИ переведет его индикаторы, "
    "правила входа/выхода и управление рисками в Zedevid."};
// Shown as a placeholder only, so it never counts as pasted code.
constexpr Tr kHint{"//@version=5\nstrategy(\"My Strategy\", overlay=true)\n...",
                   "//@version=5\nstrategy(\"Ma Stratégie\", overlay=true)\n...",
                   "//@version=5\nstrategy(\"Моя Стратегия\", overlay=true)\n..."};
constexpr Tr kBlank{"Please paste your PineScript code", "Veuillez coller votre code PineScript",
                    "Пожалуйста, вставьте код PineScript"};
constexpr Tr kOptimize{"Clean cosmetic plots & optimize tokens for AI",
                       "Nettoyer les graphiques & optimiser les tokens pour l'IA",
                       "Очистить графические вызовы и оптимизировать токены для ИИ"};
constexpr Tr kFastPath{"⚡ Instant local conversion available (0 token, 0s delay)",
                       "⚡ Conversion locale instantanée disponible (0 token, 0s de délai)",
                       "⚡ Доступно мгновенное локальное преобразование (0 токенов, 0 с задержки)"};
constexpr Tr kDetected{"Detected: ", "Détectés : ", "Обнаружено: "};
constexpr Tr kInserted{"PineScript strategy imported! Press Send to generate the Zedevid version.",
                       "Stratégie PineScript importée ! Appuyez sur Envoyer pour générer la version Zedevid.",
                       "Стратегия PineScript импортирована! Нажмите «Отправить», чтобы сгенерировать версию Zedevid."};
constexpr Tr kCancel{"Cancel", "Annuler", "Отмена"};
constexpr Tr kInsert{"Insert in Chat", "Insérer dans le chat", "Вставить в чат"};
constexpr Tr kGenerate{"Generate Strategy", "Générer la stratégie", "Сгенерировать стратегию"};

// Rounds to one decimal, so 23.46 becomes "23.5"; the percent sign is added by the caller.
std::string percentText(double percent) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", percent);
  return text;
}

// Each language has its own word order, so the sentence is built whole and not from shared pieces.
// English leaves the switch and uses the last return, which also covers any other value: 14 lines
// and 23.46 give "14 lines cleaned (23.5% tokens saved)".
std::string cleanedText(std::int64_t lines, double percent, Language language) {
  const std::string n = std::to_string(lines);
  const std::string p = percentText(percent);
  switch (language) {
    case Language::fr:
      return n + " lignes nettoyées (" + p + "% de tokens économisés)";
    case Language::ru:
      return "Очищено строк: " + n + " (экономия токенов: " + p + "%)";
    case Language::en:
      break;
  }
  return n + " lines cleaned (" + p + "% tokens saved)";
}

}  // namespace

// Creates the widgets without their texts; the render() at the end fills them in and sets what is
// visible.
PineScriptImportDialog::PineScriptImportDialog(PineScriptImportDeps deps, const ScreenContext& context, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)), context_(context) {
  setObjectName(QStringLiteral("pineScriptImportDialog"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  title_ = roleLabel(TextStyle::titleMedium, "pineTitle", this);
  intro_ = roleLabel(TextStyle::bodySmall, "pineIntro", this);
  code_ = new QPlainTextEdit(this);
  code_->setObjectName(QStringLiteral("pineCode"));
  QFont mono(QStringLiteral("monospace"));
  mono.setStyleHint(QFont::Monospace);
  code_->setFont(mono);
  // Measured after the monospace font is set, as the heights depend on it. The box takes between 8
  // and 16 lines plus 12 pixels: a line spacing of 17 gives 148 to 284.
  const int line = code_->fontMetrics().lineSpacing();
  code_->setMinimumHeight(line * 8 + 12);
  code_->setMaximumHeight(line * 16 + 12);
  error_ = roleLabel(TextStyle::errorText, "pineError", this);
  analysis_ = new QWidget(this);
  analysis_->setObjectName(QStringLiteral("pineAnalysis"));
  auto* analysisColumn = new QVBoxLayout(analysis_);
  analysisColumn->setContentsMargins(8, 6, 8, 6);
  optimize_ = new QCheckBox(analysis_);
  optimize_->setObjectName(QStringLiteral("pineOptimize"));
  cleaned_ = roleLabel(TextStyle::labelMuted, "pineCleaned", analysis_);
  fastPath_ = roleLabel(TextStyle::bodySmall, "pineFastPath", analysis_);
  fastPath_->setStyleSheet(QStringLiteral("color: #f97316;"));
  detected_ = roleLabel(TextStyle::labelMuted, "pineDetected", analysis_);
  analysisColumn->addWidget(optimize_);
  analysisColumn->addWidget(cleaned_);
  analysisColumn->addWidget(fastPath_);
  analysisColumn->addWidget(detected_);
  auto* buttons = new QHBoxLayout;
  cancel_ = new QPushButton(this);
  cancel_->setObjectName(QStringLiteral("pineCancel"));
  insert_ = new QPushButton(this);
  insert_->setObjectName(QStringLiteral("pineInsert"));
  generate_ = new QPushButton(this);
  generate_->setObjectName(QStringLiteral("pineGenerate"));
  buttons->addStretch(1);
  buttons->addWidget(cancel_);
  buttons->addWidget(insert_);
  buttons->addWidget(generate_);
  column->addWidget(title_);
  column->addWidget(intro_);
  column->addWidget(code_);
  column->addWidget(error_);
  column->addWidget(analysis_);
  column->addLayout(buttons);

  // The controller is updated first, because both the error test and render() read from it. The
  // error goes away as soon as there is code, but emptying the box does not bring it back; only
  // apply() sets it.
  connect(code_, &QPlainTextEdit::textChanged, this, [this] {
    controller_.updateCode(code_->toPlainText().toStdString());
    if (!controller_.code().empty()) showError_ = false;
    render();
  });
  // toggled also fires when the box is set from code, which is why render() blocks signals around
  // setChecked().
  connect(optimize_, &QCheckBox::toggled, this, [this](bool on) {
    controller_.toggleOptimizeCode(on);
    render();
  });
  connect(cancel_, &QPushButton::clicked, this, [this] {
    if (deps_.close) deps_.close();
  });
  connect(insert_, &QPushButton::clicked, this, [this] { apply(false); });
  connect(generate_, &QPushButton::clicked, this, [this] { apply(true); });
  render();
}

// Shared by both buttons: directSend is true for generating and false for only inserting. The
// steps run in a fixed order: prompt, local copies, close, then the final action.
void PineScriptImportDialog::apply(bool directSend) {
  // With no code the dialog stays open and shows the error, and none of the callbacks run.
  if (controller_.code().empty()) {
    showError_ = true;
    return render();
  }
  const Language l = context_.language;
  // Set before closing and for both buttons, so the prompt is also filled in when the strategy is
  // then imported locally.
  if (deps_.setPrompt) deps_.setPrompt(controller_.prompt(l));
  // What the dialog needs after closing, taken before it goes.
  const auto deps = deps_;
  // Kept as a local, because the strategy reference used below points to what this result holds.
  const auto transpile = controller_.cachedTranspile();
  const bool fast = controller_.isFastPath();
  // Closing can end this dialog's life, so the lines after it use only locals and no members.
  if (deps.close) deps.close();
  if (directSend) {
    // Relies on the fast path meaning that a cached result with a strategy exists, since it is
    // dereferenced without a test. A strategy named "EMA Cross" is passed on with the text
    // "Convert PineScript: EMA Cross". Without an importLocal callback the normal send is used.
    if (fast && deps.importLocal) {
      const auto& strategy = *transpile->strategy();
      return deps.importLocal(strategy, "Convert PineScript: " + strategy.name(), transpile->untranslated());
    }
    // send takes no text, so it depends on the prompt handed over above.
    if (deps.send) deps.send();
    return;
  }
  if (deps.notify) deps.notify(kInserted.str(l));
}

// Can be called after any change, as it sets texts and visibility afresh and creates no widgets.
void PineScriptImportDialog::render() {
  const Language l = context_.language;
  title_->setText(QStringLiteral("</> ") + qs(kTitle.str(l)));
  intro_->setText(qs(kIntro.str(l)));
  code_->setPlaceholderText(qs(kHint.str(l)));
  error_->setText(qs(kBlank.str(l)));
  error_->setVisible(showError_);
  const auto& optimization = controller_.cachedOptimization();
  // Needs both an analysis and code, so a result still cached after the box is emptied is not
  // shown.
  analysis_->setVisible(optimization.has_value() && !controller_.code().empty());
  optimize_->setText(buttonText(qs(kOptimize.str(l))));
  {
    // Without the blocker, a changed tick would emit toggled, which calls the controller and
    // enters render() again from within itself.
    const QSignalBlocker block(optimize_);
    optimize_->setChecked(controller_.optimizeCode());
  }
  // When there is no result the labels keep their old text, which is not seen because their parent
  // is hidden.
  if (optimization) {
    cleaned_->setText(qs(cleanedText(optimization->removedLines, optimization->tokenSavedPercent, l)));
    // Hidden when cleaning is off or removed nothing, so a line about 0 cleaned lines never
    // appears.
    cleaned_->setVisible(controller_.optimizeCode() && optimization->removedLines > 0);
    const auto& found = optimization->metadata.indicators;
    detected_->setText(qs(kDetected.str(l) + join(found, ", ")));
    detected_->setVisible(!found.empty());
  }
  fastPath_->setText(qs(kFastPath.str(l)));
  fastPath_->setVisible(controller_.isFastPath());
  cancel_->setText(qs(kCancel.str(l)));
  insert_->setText(qs(kInsert.str(l)));
  generate_->setText(qs(kGenerate.str(l)));
  // The orange matches the local-conversion note, marking that the button will convert without the
  // AI.
  generate_->setStyleSheet(controller_.isFastPath()
                               ? QStringLiteral("QPushButton { background: #f97316; color: white; padding: 4px 12px; }")
                               : QStringLiteral("QPushButton { background: #6366f1; color: white; padding: 4px 12px; }"));
}

// The overlay is made first so that the close action can refer to it. That action replaces any
// close the caller passed in, and it must be set before deps is moved into the dialog.
ModalOverlay* showPineScriptImportDialog(QWidget* host, const ScreenContext& context, PineScriptImportDeps deps) {
  auto* overlay = new ModalOverlay(host, ModalOverlay::Placement::centredDialog, 580);
  overlay->setObjectName(QStringLiteral("pineScriptImportLayer"));
  deps.close = [overlay] { overlay->dismiss(); };
  overlay->content()->addWidget(new PineScriptImportDialog(std::move(deps), context, overlay->panel()));
  overlay->open();
  return overlay;
}

}  // namespace zedevid
