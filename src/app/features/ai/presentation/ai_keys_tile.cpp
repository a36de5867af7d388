/*
 * Builds a settings row that opens a modal dialog, where the user stores, replaces or removes one
 * provider's API key at a time. Row and dialog work on the same UserAiKeys, held by reference, so
 * it must outlive both. In the dialog the combo box index picks the entry of kAiProviders, and
 * choosing, typing, saving and removing each end in render(), which reads the stored state again.
 * The row listens to key changes instead, so the two need no link to each other.
 */
#include "app/features/ai/presentation/ai_keys_tile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/core/widgets/app_theme.h"
#include "app/features/ai/presentation/ai_texts.h"
#include "app/core/l10n/common_texts.h"
#include "app/features/ai/data/ai_keys.h"
#include "app/core/widgets/modal_overlay.h"
#include "app/core/widgets/qt_text.h"
#include "app/core/preferences/secure_credential_store.h"

namespace zedevid {

namespace {


QLabel* aiKeysTileText(const char* name, TextStyle style, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  applyTextStyle(label, style);
  // Wrapping lets the longer translated sentences grow downwards instead of widening the dialog.
  label->setWordWrap(true);
  return label;
}

}  // namespace

namespace {

// The provider's page where a user makes a key; none for the self-hosted one.
const char* keyPage(AiProviderType p) {
  // Without a default branch, a compiler that checks enum switches can point out a provider added
  // without a case. A null page makes render() hide the link, and the return after the switch
  // covers a value outside the enumerators.
  switch (p) {
    case AiProviderType::openai: return "https://platform.openai.com/api-keys";
    case AiProviderType::anthropic: return "https://console.anthropic.com/settings/keys";
    case AiProviderType::gemini: return "https://aistudio.google.com/app/apikey";
    case AiProviderType::groq: return "https://console.groq.com/keys";
    case AiProviderType::deepseek: return "https://platform.deepseek.com/api_keys";
    case AiProviderType::openrouter: return "https://openrouter.ai/keys";
    case AiProviderType::custom: return nullptr;
    case AiProviderType::rerove: return "https://rerove.ai";
  }
  return nullptr;
}

}  // namespace

AiKeyDialog::AiKeyDialog(UserAiKeys& keys, const ScreenContext& context, QWidget* parent,
                         std::optional<AiProviderType> preselect)
    : QWidget(parent), keys_(keys), language_(context.language) {
  setObjectName(QStringLiteral("aiKeyDialog"));
  const Language l = language_;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  auto* title = aiKeysTileText("aiKeysTitle", TextStyle::panelTitle, this);
  title->setText(qs(ai_texts::kDialogTitle.in(l)));
  column->addWidget(title);
  auto* intro = aiKeysTileText("aiKeysIntro", TextStyle::descriptionText, this);
  // The intro names the kind of store in use; any kind other than the desktop keychain or the
  // private file is described as memory.
  const Tr& storeName = keys_.storeKind() == CredentialStoreKind::desktopKeychain ? ai_texts::kStoreKeychain
                        : keys_.storeKind() == CredentialStoreKind::privateFile   ? ai_texts::kStoreFile
                                                                                  : ai_texts::kStoreMemory;
  intro->setText(qs(ai_texts::kIntro.in(l)) + QStringLiteral("\n") + qs(ai_texts::kWhereKeysLive.in(l)) +
                 qs(storeName.in(l)) + QStringLiteral(".\n") + qs(ai_texts::kWhereKeysTravel.in(l)));
  column->addWidget(intro);
  auto* providerLabel = aiKeysTileText("aiKeysProviderLabel", TextStyle::captionText, this);
  providerLabel->setText(qs(ai_texts::kProvider.in(l)));
  column->addWidget(providerLabel);
  provider_ = new QComboBox(this);
  provider_->setObjectName(QStringLiteral("aiProvider"));
  // Items go in in the order of kAiProviders, because the index alone maps a choice back to its
  // provider. Sorting or filtering the box would save a key under the wrong provider.
  for (const AiProviderType p : kAiProviders) provider_->addItem(qs(aiProviderLabel(p)));
  column->addWidget(provider_);
  link_ = aiKeysTileText("aiKeyPageLink", TextStyle::captionText, this);
  link_->setOpenExternalLinks(true);
  link_->setTextFormat(Qt::RichText);
  column->addWidget(link_);
  stored_ = aiKeysTileText("aiKeyStored", TextStyle::monoCaption, this);
  column->addWidget(stored_);
  input_ = new QLineEdit(this);
  input_->setObjectName(QStringLiteral("aiKeyInput"));
  input_->setEchoMode(QLineEdit::Password);
  input_->setPlaceholderText(qs(ai_texts::kNewKey.in(l)));
  column->addWidget(input_);
  outcome_ = aiKeysTileText("aiKeyOutcome", TextStyle::captionText, this);
  column->addWidget(outcome_);
  mirror_ = new QCheckBox(qs(ai_texts::kMirror.in(l)), this);
  mirror_->setObjectName(QStringLiteral("aiKeyMirror"));
  // Set before the handler below is connected, so showing the current setting does not write it
  // back.
  mirror_->setChecked(keys_.mirrorEnabled());
  column->addWidget(mirror_);
  auto* mirrorLine = aiKeysTileText("aiKeyMirrorLine", TextStyle::captionText, this);
  mirrorLine->setText(qs(ai_texts::kMirrorLine.in(l)));
  column->addWidget(mirrorLine);
  connect(mirror_, &QCheckBox::toggled, this, [this](bool on) {
    if (!keys_.setMirrorEnabled(on)) {
      // A refused write puts the box back. setChecked() emits toggled, so without the blocker the
      // handler would run again and try to write the opposite value.
      const QSignalBlocker block(mirror_);
      mirror_->setChecked(!on);
      outcome_->setText(qs(ai_texts::kFailed.in(language_)));
    }
  });
  auto* buttons = new QHBoxLayout;
  remove_ = new QPushButton(qs(ai_texts::kRemove.in(l)), this);
  remove_->setObjectName(QStringLiteral("aiKeyRemove"));
  auto* close = new QPushButton(qs(ai_texts::kCancel.in(l)), this);
  close->setObjectName(QStringLiteral("aiKeysClose"));
  close->setFlat(true);
  save_ = new QPushButton(qs(ai_texts::kSave.in(l)), this);
  save_->setObjectName(QStringLiteral("aiKeySave"));
  buttons->addWidget(remove_);
  buttons->addStretch(1);
  buttons->addWidget(close);
  buttons->addWidget(save_);
  column->addLayout(buttons);

  // currentIndex() is -1 while nothing is selected, which would read before the array; -1 becomes
  // 0, the first provider, while 2 stays the third.
  const auto selected = [this] { return kAiProviders[std::max(0, provider_->currentIndex())]; };
  connect(provider_, &QComboBox::currentIndexChanged, this, [this] {
    // A half-typed key belongs to the provider it was typed for, so switching drops it together
    // with the last outcome.
    input_->clear();
    outcome_->clear();
    render();
  });
  // Shared by the Save button and the Return key. Return gets here even while Save is disabled, so
  // empty input is refused here as well. A rejected key stays in the field for correction.
  const auto store = [this, selected] {
    const AiProviderType p = selected();
    const std::string cleaned = sanitizeKey(toStd(input_->text()));
    if (cleaned.empty() || !isValidKeyFormat(p, cleaned)) {
      outcome_->setText(qs(ai_texts::kInvalidFormat.in(language_)));
      return;
    }
    const bool ok = keys_.save(p, cleaned);
    // The field is emptied whether or not the write succeeded, so the key does not stay in the
    // widget; after a failure it has to be typed again.
    input_->clear();
    outcome_->setText(ok ? qs(ai_texts::kSavedStart.in(language_)) + qs(aiProviderLabel(p)) + qs(ai_texts::kSavedEnd.in(language_))
                         : qs(ai_texts::kFailed.in(language_)));
    render();
  };
  connect(save_, &QPushButton::clicked, this, store);
  connect(input_, &QLineEdit::returnPressed, this, store);
  connect(input_, &QLineEdit::textChanged, this, [this] { render(); });
  connect(remove_, &QPushButton::clicked, this, [this, selected] {
    const bool ok = keys_.remove(selected());
    outcome_->setText(qs((ok ? ai_texts::kRemoved : ai_texts::kFailed).in(language_)));
    render();
  });
  connect(close, &QPushButton::clicked, this, [this] {
    // The dialog holds no pointer to its layer, so it climbs to the nearest ModalOverlay above it.
    // Without one the button does nothing.
    for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget()) {
      if (auto* layer = dynamic_cast<ModalOverlay*>(w)) return layer->dismiss();
    }
  });
  // If no entry matches, the box stays on its first item.
  const AiProviderType first = preselect.value_or(keys_.activeProvider());
  for (int i = 0; i < static_cast<int>(std::size(kAiProviders)); ++i) {
    if (kAiProviders[i] == first) provider_->setCurrentIndex(i);
  }
  // Still needed after the loop: setCurrentIndex() signals only a change, so a provider at index 0
  // never triggers the handler, and the link, the stored line and the buttons would stay unset.
  render();
}

void AiKeyDialog::render() {
  const AiProviderType p = kAiProviders[std::max(0, provider_->currentIndex())];
  const char* page = keyPage(p);
  link_->setVisible(page != nullptr);
  if (page) {
    // The label shows rich text, so the visible part is escaped. The two-argument arg() fills both
    // places in one pass, so a "%1" inside the text would not be replaced.
    link_->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                       .arg(QString::fromLatin1(page),
                            (qs(ai_texts::kGetKeyStart.in(language_)) + qs(aiProviderLabel(p)) + qs(ai_texts::kGetKeyEnd.in(language_)))
                                .toHtmlEscaped()));
  }
  input_->setPlaceholderText(qs(aiProviderLabel(p)) + QStringLiteral(" API Key"));
  const auto key = keys_.key(p);
  // The full key never reaches the label, only its masked form.
  stored_->setText(key ? qs(ai_texts::kStored.in(language_)) + qs(maskAiKey(*key)) : qs(ai_texts::kNone.in(language_)));
  remove_->setEnabled(key.has_value());
  // Tests for blankness only: three spaces keep Save disabled, "abc" enables it, and the format is
  // judged on saving.
  save_->setEnabled(!input_->text().trimmed().isEmpty());
}

ModalOverlay* showAiKeyDialog(QWidget* host, UserAiKeys& keys, const ScreenContext& context,
                              std::optional<AiProviderType> preselect) {
  auto* overlay = new ModalOverlay(host, ModalOverlay::Placement::centredDialog, 560);
  overlay->setObjectName(QStringLiteral("aiKeysLayer"));
  // The overlay's panel is the parent, which is what lets the dialog's close button find its
  // layer.
  overlay->content()->addWidget(new AiKeyDialog(keys, context, overlay->panel(), preselect));
  overlay->open();
  return overlay;
}

AiKeysTile::AiKeysTile(UserAiKeys& keys, QWidget* parent) : Screen(parent), keys_(keys) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  button_ = new QPushButton(this);
  button_->setObjectName(QStringLiteral("aiKeysRow"));
  button_->setProperty("role", QStringLiteral("settingsTile"));
  button_->setFlat(true);
  layout->addWidget(button_);
  // context_ is read at the click, so the dialog opens in the language applied last. It copies
  // that language and keeps it while open.
  connect(button_, &QPushButton::clicked, this, [this] { showAiKeyDialog(window(), keys_, context_); });
  subscription_ = keys_.changes().listen([this](int) { render(); });
  render();
}

void AiKeysTile::applyContext(const ScreenContext& context) {
  context_ = context;
  render();
}

void AiKeysTile::render() {
  const Language l = context_.language;
  button_->setText(buttonText(qs(ai_texts::kTitle.in(l)) + QStringLiteral("  ›\n") + qs(aiKeysSubtitle(keys_.activeProviders(), l))));
}

}  // namespace zedevid
