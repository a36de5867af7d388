/*
 * Builds the settings dialog of one indicator and the colour picker it opens, with a live preview
 * on the chart. The dialog edits its own copies of the indicator's inputs; a control writes to its
 * copy and then calls liveUpdate(), which sends the whole set to the handler. The controls hold
 * pointers into inputs_, so that list must not grow or move once load() has filled it. Closing
 * goes through done(): OK hands over the current settings, while other ways out send the values
 * from load() back. When the chart or the indicator goes away, release() must run before the
 * dialog closes, so that nothing is written to the handler.
 */
#include "app/features/chart/presentation/indicator_settings_dialog.h"

#include "app/features/chart/domain/indicator_input_texts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/core/widgets/qt_text.h"
#include "app/features/strategy_editor/domain/condition_presentation.h"
#include "app/features/chart/domain/chart_formats.h"
#include "app/features/chart/presentation/indicators_dialog.h"
#include "domain/core/enum_traits.h"

namespace zedevid {
namespace {

namespace settings_texts {
// The three texts are English, French and Russian, in that order; in(language) picks one when a
// widget is built.
inline constexpr Tr kReset{"Reset to defaults", "Rétablir les valeurs par défaut", "Сбросить на значения по умолчанию"};
inline constexpr Tr kInputs{"Inputs", "Paramètres", "Параметры"};
inline constexpr Tr kStyle{"Style", "Style", "Стиль"};
inline constexpr Tr kAbout{"About", "À propos", "О программе"};
inline constexpr Tr kCancel{"Cancel", "Annuler", "Отмена"};
inline constexpr Tr kOk{"OK", "OK", "ОК"};
inline constexpr Tr kResetDone{"Indicator reset to default settings.", "Indicateur réinitialisé aux paramètres par défaut.",
                               "Настройки индикатора сброшены по умолчанию."};
inline constexpr Tr kTimeframe{"Timeframe", "Unité de temps", "Таймфрейм"};
inline constexpr Tr kDefaultChart{"Default (Chart)", "Par défaut (Graphique)", "По умолчанию (График)"};
inline constexpr Tr kNoInputs{"No inputs available", "Aucun paramètre disponible", "Входные параметры отсутствуют"};
inline constexpr Tr kNoStyle{"No style options available", "Aucune option de style disponible", "Параметры стиля отсутствуют"};
inline constexpr Tr kTargets{"STYLING TARGETS", "ÉLÉMENTS STYLISÉS", "ЭЛЕМЕНТЫ ОФОРМЛЕНИЯ"};
inline constexpr Tr kAdditional{"ADDITIONAL STYLES", "STYLES SUPPLÉMENTAIRES", "ДОПОЛНИТЕЛЬНЫЕ СТИЛИ"};
inline constexpr Tr kOpacity{"Opacity", "Opacité", "Непрозрачность"};
inline constexpr Tr kThickness{"Thickness", "Épaisseur", "Толщина"};
inline constexpr Tr kPlotStyle{"Plot style", "Style de tracé", "Стиль отображения"};
inline constexpr Tr kLineStyle{"Line style", "Style de ligne", "Стиль линии"};
}  // namespace settings_texts

// Makes the part of an object name that comes from a title: "Upper Band" gives "Upper_Band". Other
// characters stay as they are.
QString settingsObjectKey(const std::string& title) {
  QString out = qs(title);
  out.replace(QLatin1Char(' '), QLatin1Char('_'));
  return out;
}

// Wraps every value of an enum as an InputValue, in the order of enumValues, so that a drop-down
// can treat enums and an input's own options alike.
template <typename E>
std::vector<InputValue> settingsEnumEntries() {
  std::vector<InputValue> out;
  for (E e : enumValues<E>()) out.emplace_back(e);
  return out;
}

// An input's own options win over its type; an empty option list counts as none. A type without a
// case here gives an empty list, and so a drop-down without entries.
std::vector<InputValue> settingsDropdownEntries(const InputIndicator& input) {
  if (input.options() && !input.options()->empty()) return *input.options();
  switch (input.type()) {
    case InputType::smoothType: return settingsEnumEntries<SmoothType>();
    case InputType::candleSource: return settingsEnumEntries<CandleSource>();
    case InputType::curveType: return settingsEnumEntries<PlotStyle>();
    case InputType::reasonCategory: return settingsEnumEntries<ReasonCategory>();
    case InputType::dealDirection: return settingsEnumEntries<DealDirection>();
    case InputType::compareOperator: return settingsEnumEntries<CompareOperator>();
    case InputType::lineStyle: return settingsEnumEntries<HLineStyle>();
    default: return {};
  }
}

// Qt style sheets take the alpha as the last part, while the number holds it in its top byte.
// 0x80FF0000 becomes "rgba(255,0,0,0.502)", since 128 / 255 is 0.502 at three decimals.
QString settingsArgbStyle(std::uint32_t argb) {
  return QStringLiteral("rgba(%1,%2,%3,%4)")
      .arg((argb >> 16) & 0xFF)
      .arg((argb >> 8) & 0xFF)
      .arg(argb & 0xFF)
      .arg(((argb >> 24) & 0xFF) / 255.0, 0, 'f', 3);
}

// The number typed in a field, else the stored one (an arrow on unreadable text starts from there).
double settingsNumberOrStored(const std::string& text, const InputIndicator& input, Language language) {
  if (const auto typed = readTypedNumber(text, language)) return *typed;
  const auto stored = inputValueNumber(input.value());
  // A stored value that is not a number counts as 0, so an arrow still has a start to step from.
  return stored.value_or(0);
}

}  // namespace

// ---- Colour picker ----

const std::array<std::array<std::uint32_t, 9>, 7>& ColorPickerPopup::palette() {
  // Seven lines of nine tiles. The loops in the constructor run over exactly these sizes and put
  // the indices in the tiles' object names, so the three must change together.
  static const std::array<std::array<std::uint32_t, 9>, 7> table{{
      {0xFFFFFFFF, 0xFFFFEBEE, 0xFFFFF3E0, 0xFFFFFDE7, 0xFFE8F5E9, 0xFFE0F7FA, 0xFFE3F2FD, 0xFFF3E5F5, 0xFFFCE4EC},
      {0xFFE0E0E0, 0xFFFFCDD2, 0xFFFFE0B2, 0xFFFFF9C4, 0xFFC8E6C9, 0xFFB2EBF2, 0xFFBBDEFB, 0xFFE1BEE7, 0xFFF8BBD0},
      {0xFF9E9E9E, 0xFFEF9A9A, 0xFFFFCC80, 0xFFFFF59D, 0xFFA5D6A7, 0xFF80DEEA, 0xFF90CAF9, 0xFFCE93D8, 0xFFF48FB1},
      {0xFF616161, 0xFFE53935, 0xFFFF9800, 0xFFFFEB3B, 0xFF4CAF50, 0xFF00BCD4, 0xFF2196F3, 0xFF9C27B0, 0xFFE91E63},
      {0xFF424242, 0xFFD32F2F, 0xFFF57C00, 0xFFFBC02D, 0xFF388E3C, 0xFF0097A7, 0xFF1976D2, 0xFF7B1FA2, 0xFFC2185B},
      {0xFF212121, 0xFFB71C1C, 0xFFE65100, 0xFFF57F17, 0xFF1B5E20, 0xFF006064, 0xFF0D47A1, 0xFF4A148C, 0xFF880E4F},
      {0xFF000000, 0xFF880E4F, 0xFFBF360C, 0xFF827717, 0xFF004D40, 0xFF01579B, 0xFF1A237E, 0xFF311B92, 0xFF4A148C},
  }};
  return table;
}

// `opacity` is a fraction from 0 to 1, not a percentage or a byte.
std::uint32_t ColorPickerPopup::withOpacity(std::uint32_t argb, double opacity) {
  return SharedColor(argb).withOpacity(opacity).value;
}

ColorPickerPopup::ColorPickerPopup(InputIndicator* color, InputIndicator* width, InputIndicator* curveStyle,
                                   InputIndicator* lineStyle, Language language, std::function<void()> changed,
                                   QWidget* parent)
    : QDialog(parent) {
  // Any of the four inputs may be null, and its section is then left out. Choices go straight into
  // the inputs and `changed` runs after each one, so closing the popup undoes nothing; that is
  // left to the dialog's revert(). The inputs must outlive the popup.
  setObjectName(QStringLiteral("colorPicker"));
  setModal(true);
  setFixedWidth(280);
  auto* root = new QVBoxLayout(this);
  // Shared by the tiles and the slider, so that a newly picked tile keeps the opacity set before.
  // An alpha of 128 gives 128 / 255 = 0.502, shown as 50% and as 502 on the slider.
  auto opacity = std::make_shared<double>(color != nullptr ? color->colorValue().alpha() / 255.0 : 1.0);
  QLabel* percent = nullptr;
  if (color != nullptr) {
    auto* grid = new QGridLayout;
    grid->setSpacing(6);
    for (int line = 0; line < 7; ++line) {
      for (int hue = 0; hue < 9; ++hue) {
        const std::uint32_t tile = palette()[static_cast<std::size_t>(line)][static_cast<std::size_t>(hue)];
        auto* b = new QToolButton(this);
        b->setObjectName(QStringLiteral("paletteTile_%1_%2").arg(line).arg(hue));
        b->setFixedSize(22, 22);
        b->setStyleSheet(QStringLiteral("border-radius:4px;border:1px solid #475569;background:") + settingsArgbStyle(tile) + QStringLiteral(";"));
        connect(b, &QToolButton::clicked, this, [color, tile, opacity, changed] {
          // The tile gives the colour and the slider the opacity: with the slider at 350, the
          // picked tile is stored at 0.35.
          color->updateValue(SharedColor(withOpacity(tile, *opacity)));
          changed();
        });
        grid->addWidget(b, line, hue);
      }
    }
    root->addLayout(grid);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(qs(settings_texts::kOpacity.in(language)), this));
    row->addStretch(1);
    percent = new QLabel(QString::number(std::lround(*opacity * 100)) + QStringLiteral("%"), this);
    percent->setObjectName(QStringLiteral("opacityPercent"));
    row->addWidget(percent);
    root->addLayout(row);
    auto* slider = new QSlider(Qt::Horizontal, this);
    slider->setObjectName(QStringLiteral("opacitySlider"));
    slider->setRange(0, 1000);
    // Set before the signal is connected, so that opening the popup does not count as an edit and
    // start a preview.
    slider->setValue(static_cast<int>(std::lround(*opacity * 1000)));
    connect(slider, &QSlider::valueChanged, this, [color, opacity, percent, changed](int v) {
      *opacity = v / 1000.0;
      percent->setText(QString::number(std::lround(*opacity * 100)) + QStringLiteral("%"));
      // Starts from the input's colour of this moment, not the one at opening, since a tile may
      // have changed it meanwhile.
      color->updateValue(SharedColor(withOpacity(color->colorValue().value, *opacity)));
      changed();
    });
    root->addWidget(slider);
  }
  // Adds a label and a row of buttons, one per value. The click handlers copy the input pointer,
  // the value and `changed`, because the lists passed in are locals that end with the constructor.
  auto choices = [&](const Tr& label, const std::vector<std::pair<QString, InputValue>>& values, InputIndicator* input,
                     const char* prefix) {
    root->addWidget(new QLabel(qs(label.in(language)), this));
    auto* row = new QHBoxLayout;
    for (const auto& [text, value] : values) {
      auto* b = new QPushButton(text, this);
      b->setObjectName(QLatin1String(prefix) + QStringLiteral("_") + text);
      b->setCheckable(true);
      // Values are compared by their text, which works the same for numbers and for the two enums.
      b->setChecked(inputValueText(input->value()) == inputValueText(value));
      connect(b, &QPushButton::clicked, this, [input, choice = value, changed] {
        input->updateValue(choice);
        changed();
      });
      row->addWidget(b);
    }
    root->addLayout(row);
  };
  if (width != nullptr) {
    std::vector<std::pair<QString, InputValue>> values;
    for (int w = 1; w <= 4; ++w) {
      // The value keeps the input's own type: thickness 3 is stored as the integer 3 in an integer
      // input and as 3.0 otherwise.
      values.emplace_back(QString::number(w), width->type() == InputType::integer ? InputValue(std::int64_t{w}) : InputValue(double(w)));
    }
    choices(settings_texts::kThickness, values, width, "thickness");
  }
  if (curveStyle != nullptr) {
    std::vector<std::pair<QString, InputValue>> values;
    for (PlotStyle s : enumValues<PlotStyle>()) values.emplace_back(qs(enumName(s)), InputValue(s));
    choices(settings_texts::kPlotStyle, values, curveStyle, "plotStyle");
  }
  if (lineStyle != nullptr) {
    std::vector<std::pair<QString, InputValue>> values;
    for (HLineStyle s : enumValues<HLineStyle>()) values.emplace_back(qs(enumName(s)), InputValue(s));
    choices(settings_texts::kLineStyle, values, lineStyle, "lineStyle");
  }
}

// ---- The dialog ----

IndicatorSettingsDialog::IndicatorSettingsDialog(IndicatorSettings settings, IndicatorsHandler& handler,
                                                 std::vector<Resolution> allowedTimeframes, Language language,
                                                 EventLoop& loop, Broadcast<bool>* disposing, QWidget* parent)
    : QDialog(parent), settings_(std::move(settings)), handler_(&handler), allowed_(std::move(allowedTimeframes)),
      language_(language), loop_(loop), kind_(settings_.indicatorName) {
  // By now the settings argument has been moved from, which is why kind_ is set from settings_ and
  // later code must read the member too.
  setObjectName(QStringLiteral("indicatorSettingsDialog"));
  // Not modal, so that the chart stays usable while the preview changes it.
  setModal(false);
  // Closing only hides the dialog. Its owner deletes it, and can still read the result after the
  // close.
  setAttribute(Qt::WA_DeleteOnClose, false);
  if (disposing != nullptr) {
    disposing_ = disposing->listen([this](const bool&) {
      // The chart goes away: close without a result and let go of its handler first.
      release();
      // This ends in done(), where revert() finds no handler and so writes nothing to the chart
      // that is closing.
      reject();
    });
  }
  // Closes the dialog when its indicator is removed elsewhere. An indicator made by load() itself
  // is not in the handler's list, so its absence there must not close the dialog.
  indicatorsChanged_ = handler.onIndicatorsChanged().listen([this](const IndicatorsChanged&) {
    if (handler_ != nullptr && handler_->getIndicatorById(settings_.id) == nullptr && ownIndicator_ == nullptr) {
      release();
      reject();
    }
  });
  load();
}

IndicatorSettingsDialog::~IndicatorSettingsDialog() {
  *alive_ = false;
  // The pending callback would otherwise hide a label of a dialog that no longer exists.
  if (messageTimer_) loop_.cancel(*messageTimer_);
}

// After this, liveUpdate() and revert() find a null handler and send nothing. Closing both
// subscriptions also keeps later events of the chart from reaching this dialog.
void IndicatorSettingsDialog::release() {
  handler_ = nullptr;
  disposing_.close();
  indicatorsChanged_.close();
}

// Runs once, from the constructor, while handler_ is still set. It reads the indicator, copies and
// sorts its inputs, and then builds the widgets; the tabs need the sorted lists, so this order
// must stay.
void IndicatorSettingsDialog::load() {
  const Indicator* indicator = handler_->getIndicatorById(settings_.id);
  if (indicator == nullptr) {
    ownIndicator_ = handler_->addAndGetIndicator(settings_);
    if (ownIndicator_) {
      // The code below reads timeframe and visibility back from the indicator, so an own one must
      // carry those of the settings first.
      ownIndicator_->setTimeframe(settings_.timeframe);
      ownIndicator_->setVisible(settings_.isVisible);
    }
    indicator = ownIndicator_.get();
  }
  auto* root = new QVBoxLayout(this);
  if (indicator == nullptr) {
    auto* failed = new QLabel(qs("No indicator class yet for " + std::string(enumName(kind_))), this);
    failed->setObjectName(QStringLiteral("indicatorSettingsError"));
    root->addWidget(failed);
    // Leaves a dialog with just the message. ok_ and the lists stay empty, which is why
    // setFieldError() tests ok_ and revert() tests initialInputs_.
    return;
  }
  // Visibility cannot be edited here, but it goes out with each update, so it is kept to avoid
  // changing it by accident.
  indicatorVisible_ = indicator->isVisible();
  loadTimeframe_ = indicator->timeframe();
  timeframe_ = loadTimeframe_;
  // A timeframe that is not allowed falls back to the chart's own; an empty allowed list restricts
  // nothing. loadTimeframe_ keeps the original, so Cancel can still put it back.
  if (timeframe_ && !allowed_.empty() && std::find(allowed_.begin(), allowed_.end(), *timeframe_) == allowed_.end()) {
    timeframe_.reset();
  }
  // The copies must not reach the indicator they came from: a live update replaces it, and its
  // inputs' change callbacks would then write into a freed indicator.
  const InputIndicator::OnChanged detached = [](const InputValue&) {};
  // Taken before repeated inputs are merged, so that revert() sends the list back just as the
  // indicator had it.
  for (const InputIndicator& in : indicator->inputs()) initialInputs_.push_back(in.copyWith(std::nullopt, detached));
  // An input repeated under one group and title is shown once, with the later value.
  for (const InputIndicator& in : indicator->inputs()) {
    // The first occurrence keeps its place in the list and takes the later value: "Length" with 10
    // and then 20 in one group becomes one entry with 20. The same title in another group stays a
    // separate input.
    auto same = std::find_if(inputs_.begin(), inputs_.end(), [&](const InputIndicator& kept) {
      return kept.title() == in.title() && kept.group() == in.group();
    });
    if (same == inputs_.end()) {
      inputs_.push_back(in.copyWith(std::nullopt, detached));
    } else {
      *same = in.copyWith(std::nullopt, detached);
    }
  }
  std::vector<InputIndicator*> style;
  // Pointers are taken only now that inputs_ is complete; adding to it afterwards could move its
  // elements and leave the controls with dangling pointers.
  for (auto& in : inputs_) (checkIsStyleProperty(in) ? style : nonStyleInputs_).push_back(&in);
  std::set<const InputIndicator*> consumed;
  // Groups the style inputs that belong to one target into a row and marks them in `consumed`.
  // What is not marked goes below the rows as an additional style, so a style input is not shown
  // twice.
  styleRows_ = buildStyleTargetRows(*indicator, inputs_, consumed);
  std::erase_if(styleRows_, [](const StyleTargetRow& r) { return r.empty(); });
  for (InputIndicator* in : style) {
    if (!consumed.count(in)) remainingStyleInputs_.push_back(in);
  }

  std::vector<Indicator*> all = handler_->view();
  auto* header = new QHBoxLayout;
  auto* title = new QLabel(qs(settingsDialogTitle(indicatorDisplayTitle(kind_, settings_.id, all), language_)), this);
  title->setObjectName(QStringLiteral("indicatorSettingsTitle"));
  title->setStyleSheet(QStringLiteral("font-size:15px;font-weight:600;"));
  title->setCursor(Qt::SizeAllCursor);
  header->addWidget(title, 1);
  auto* reset = new QToolButton(this);
  reset->setObjectName(QStringLiteral("indicatorSettingsReset"));
  reset->setText(QStringLiteral("↺"));
  reset->setToolTip(qs(settings_texts::kReset.in(language_)));
  connect(reset, &QToolButton::clicked, this, [this] { resetToDefaults(); });
  header->addWidget(reset);
  auto* close = new QToolButton(this);
  close->setObjectName(QStringLiteral("indicatorSettingsClose"));
  close->setText(QStringLiteral("×"));
  connect(close, &QToolButton::clicked, this, &QDialog::reject);
  header->addWidget(close);
  root->addLayout(header);
  setWindowTitle(title->text());

  auto* tabs = new QTabWidget(this);
  tabs->setObjectName(QStringLiteral("indicatorSettingsTabs"));
  // Wraps a tab's page in a scroll area, so that an indicator with many inputs does not stretch
  // the dialog.
  auto scrolled = [&](const Tr& name, auto build) {
    auto* page = new QWidget;
    build(page);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(page);
    tabs->addTab(scroll, qs(name.in(language_)));
  };
  scrolled(settings_texts::kInputs, [this](QWidget* p) { buildInputsTab(p); });
  scrolled(settings_texts::kStyle, [this](QWidget* p) { buildStyleTab(p); });
  scrolled(settings_texts::kAbout, [this](QWidget* p) { buildAboutTab(p); });
  root->addWidget(tabs, 1);
  message_ = new QLabel(this);
  message_->setObjectName(QStringLiteral("indicatorSettingsMessage"));
  message_->hide();
  root->addWidget(message_);
  auto* footer = new QHBoxLayout;
  footer->addStretch(1);
  auto* cancel = new QPushButton(qs(settings_texts::kCancel.in(language_)), this);
  cancel->setObjectName(QStringLiteral("indicatorSettingsCancel"));
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  footer->addWidget(cancel);
  ok_ = new QPushButton(qs(settings_texts::kOk.in(language_)), this);
  ok_->setObjectName(QStringLiteral("indicatorSettingsOk"));
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, [this] {
    // Set before accept(), because done() runs inside that call and keeps the settings only when
    // it finds this flag.
    confirmed_ = true;
    accept();
  });
  footer->addWidget(ok_);
  root->addLayout(footer);
  resize(450, 600);
}

void IndicatorSettingsDialog::buildInputsTab(QWidget* tab) {
  auto* layout = new QVBoxLayout(tab);
  layout->setContentsMargins(20, 20, 20, 20);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(qs(settings_texts::kTimeframe.in(language_)), tab), 2);
  timeframeBox_ = new QComboBox(tab);
  timeframeBox_->setObjectName(QStringLiteral("indicatorTimeframe"));
  // The empty data string stands for the chart's timeframe; the other entries carry the name of
  // their resolution.
  timeframeBox_->addItem(qs(settings_texts::kDefaultChart.in(language_)), QString());
  for (Resolution r : timeframeEntries(allowed_, timeframe_)) {
    timeframeBox_->addItem(qs(chart::formatResolutionLabel(r)), qs(enumName(r)));
  }
  // Shows timeframe_ in the box, now and after a reset. The signal is blocked because it fires for
  // changes made by code too and would send a preview. A timeframe not in the list gives -1,
  // raised to 0, the default entry.
  auto selectTimeframe = [this] {
    const int at = timeframe_ ? timeframeBox_->findData(qs(enumName(*timeframe_))) : 0;
    const QSignalBlocker block(timeframeBox_);
    timeframeBox_->setCurrentIndex(std::max(0, at));
  };
  selectTimeframe();
  refreshers_.push_back(selectTimeframe);
  connect(timeframeBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
    const QString data = timeframeBox_->itemData(index).toString();
    timeframe_ = data.isEmpty() ? std::nullopt : enumFromName<Resolution>(toStd(data));
    liveUpdate();
  });
  row->addSpacing(16);
  row->addWidget(timeframeBox_, 3);
  layout->addLayout(row);
  auto* line = new QFrame(tab);
  line->setFrameShape(QFrame::HLine);
  layout->addSpacing(16);
  layout->addWidget(line);
  layout->addSpacing(16);
  if (nonStyleInputs_.empty()) {
    auto* none = new QLabel(qs(settings_texts::kNoInputs.in(language_)), tab);
    none->setObjectName(QStringLiteral("indicatorNoInputs"));
    none->setAlignment(Qt::AlignCenter);
    layout->addWidget(none);
  }
  for (InputIndicator* in : nonStyleInputs_) {
    auto* r = new QHBoxLayout;
    auto* label = new QLabel(qs(indicatorInputTitle(in->title(), language_)), tab);
    label->setObjectName(QStringLiteral("inputLabel_") + settingsObjectKey(in->title()));
    r->addWidget(label, 2);
    r->addSpacing(16);
    r->addWidget(inputControl(*in, tab), 3);
    layout->addLayout(r);
    layout->addSpacing(16);
  }
  layout->addStretch(1);
}

// Makes the control that fits the input's type and ties it to the input by pointer. Types without
// a case of their own get a drop-down, filled by settingsDropdownEntries().
QWidget* IndicatorSettingsDialog::inputControl(InputIndicator& input, QWidget* parent) {
  InputIndicator* in = &input;
  const QString key = settingsObjectKey(input.title());
  switch (input.type()) {
    case InputType::boolean: {
      auto* box = new QCheckBox(parent);
      box->setObjectName(QStringLiteral("input_") + key);
      auto refresh = [box, in] {
        const QSignalBlocker block(box);
        // The type test comes first, so a value that is not a boolean shows as unchecked instead
        // of being read as one.
        box->setChecked(std::holds_alternative<bool>(in->value()) && in->boolValue());
      };
      refresh();
      refreshers_.push_back(refresh);
      connect(box, &QCheckBox::toggled, this, [this, in](bool on) {
        in->updateValue(on);
        liveUpdate();
      });
      return box;
    }
    case InputType::integer:
    case InputType::double_: return numberField(input, parent, false);
    case InputType::color: return colorButton(input, nullptr, parent);
    case InputType::listInteger: {
      auto* field = new QLineEdit(qs(inputFieldText(input)), parent);
      field->setObjectName(QStringLiteral("input_") + key);
      fields_[input.title()] = field;
      connect(field, &QLineEdit::textEdited, this, [this, in](const QString& text) {
        // Reads the text at each keystroke and skips pieces that are not whole numbers: "5, 10, x"
        // gives 5 and 10, and "5," while typing gives just 5. An empty field gives an empty list.
        std::vector<std::int64_t> list;
        for (const QString& piece : text.split(QLatin1Char(','))) {
          bool ok = false;
          const qlonglong v = piece.trimmed().toLongLong(&ok);
          if (ok) list.push_back(v);
        }
        in->updateValue(list);
        liveUpdate();
      });
      return field;
    }
    default: {
      auto* box = new QComboBox(parent);
      box->setObjectName(QStringLiteral("input_") + key);
      // Shared by the two handlers below, so that a position in the box is the same position in
      // the list.
      const auto entries = std::make_shared<std::vector<InputValue>>(settingsDropdownEntries(input));
      for (const InputValue& v : *entries) box->addItem(qs(indicatorOptionLabel(v, language_)));
      auto refresh = [box, in, entries] {
        const QSignalBlocker block(box);
        int at = -1;
        for (std::size_t i = 0; i < entries->size(); ++i) {
          if (inputValueText((*entries)[i]) == inputValueText(in->value())) at = static_cast<int>(i);
        }
        // Without a matching entry the index stays -1 and the box shows no choice, rather than a
        // wrong one.
        box->setCurrentIndex(at);
      };
      refresh();
      refreshers_.push_back(refresh);
      // Sent for a choice by the user, not for changes made by code.
      connect(box, &QComboBox::activated, this, [this, in, entries](int index) {
        if (index < 0 || index >= static_cast<int>(entries->size())) return;
        in->updateValue((*entries)[static_cast<std::size_t>(index)]);
        liveUpdate();
      });
      return box;
    }
  }
}

// A number field with its error line and, for whole numbers and levels, arrows. `level` is the
// compact form used in a style row. The range is read once here and used for both typing and
// stepping.
QWidget* IndicatorSettingsDialog::numberField(InputIndicator& input, QWidget* parent, bool level) {
  InputIndicator* in = &input;
  const QString key = settingsObjectKey(input.title());
  const NumberFieldRange range = numberFieldRange(kind_, input);
  auto* box = new QWidget(parent);
  auto* v = new QVBoxLayout(box);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(2);
  auto* row = new QHBoxLayout;
  auto* field = new QLineEdit(qs(inputFieldText(input)), box);
  field->setObjectName((level ? QStringLiteral("styleLevel_") : QStringLiteral("input_")) + key);
  field->setFixedHeight(level ? 32 : 36);
  if (level) field->setFixedWidth(90);
  fields_[input.title()] = field;
  row->addWidget(field, 1);
  auto* error = new QLabel(box);
  error->setObjectName(QStringLiteral("inputError_") + key);
  error->setStyleSheet(QStringLiteral("color:#EF4444;font-size:11px;"));
  error->hide();
  // Two inputs of a kind may share a title in different groups.
  const std::string title = input.group().value_or("") + "/" + input.title();
  // Shows a message with a red border and reports it under the group and title; an empty message
  // clears all three. This is how one bad field disables OK for the whole dialog.
  auto show = [this, field, error, title](const std::string& message) {
    error->setText(qs(message));
    error->setVisible(!message.empty());
    field->setStyleSheet(message.empty() ? QStringLiteral("") : QStringLiteral("border:1px solid #EF4444;"));
    setFieldError(title, message);
  };
  connect(field, &QLineEdit::textEdited, this, [this, in, range, show](const QString& text) {
    const NumberFieldCheck check = checkNumberField(toStd(text), range, language_);
    show(check.error);
    // Unreadable or out-of-range text stays in the field, but the input keeps its last good value
    // and no preview is sent.
    if (!check.ok()) return;
    if (range.whole) {
      in->updateValue(static_cast<std::int64_t>(*check.value));
    } else {
      in->updateValue(*check.value);
    }
    liveUpdate();
  });
  if (range.whole || level) {
    auto step = [this, in, range, field, show](int delta) {
      const auto parsed = settingsNumberOrStored(toStd(field->text()), *in, language_);
      // A whole-number field drops the fraction before stepping: "14.7" goes up to 15, while a
      // level of 70.5 goes to 71.5. The result is then held within the range, so with a maximum of
      // 100 the up arrow at 100 stays there.
      double next = (range.whole ? std::trunc(parsed) : parsed) + delta;
      if (range.min) next = std::max(next, *range.min);
      if (range.max) next = std::min(next, *range.max);
      if (range.whole) {
        in->updateValue(static_cast<std::int64_t>(next));
      } else {
        in->updateValue(next);
      }
      // Setting the text by code does not send textEdited, so the checks above do not run again;
      // the error is cleared and the preview sent by hand below.
      field->setText(qs(inputFieldText(*in)));
      field->deselect();
      show(std::string());
      liveUpdate();
    };
    auto* arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    auto* up = new QToolButton(box);
    up->setObjectName(QStringLiteral("inputUp_") + key);
    up->setText(QStringLiteral("▲"));
    up->setFixedSize(18, 14);
    auto* down = new QToolButton(box);
    down->setObjectName(QStringLiteral("inputDown_") + key);
    down->setText(QStringLiteral("▼"));
    down->setFixedSize(18, 14);
    connect(up, &QToolButton::clicked, this, [step] { step(1); });
    connect(down, &QToolButton::clicked, this, [step] { step(-1); });
    arrows->addWidget(up);
    arrows->addWidget(down);
    row->addLayout(arrows);
  }
  v->addLayout(row);
  v->addWidget(error);
  // Used after a reset: shows the stored value again and removes an error left by earlier typing.
  refreshers_.push_back([field, in, show] {
    field->setText(qs(inputFieldText(*in)));
    show(std::string());
  });
  return box;
}

// Makes a swatch that opens the picker. With a row, the picker also offers that row's width, curve
// and line style; without one, just colour and opacity. The row is read here and not kept.
QWidget* IndicatorSettingsDialog::colorButton(InputIndicator& color, const StyleTargetRow* row, QWidget* parent) {
  InputIndicator* c = &color;
  auto* button = new QToolButton(parent);
  button->setObjectName(QStringLiteral("color_") + settingsObjectKey(color.title()));
  button->setFixedSize(row != nullptr && row->widthInput ? 76 : 28, 28);
  auto refresh = [button, c] {
    button->setStyleSheet(QStringLiteral("border:1px solid #475569;border-radius:4px;background:") + settingsArgbStyle(c->colorValue().value) + QStringLiteral(";"));
    button->setProperty("argb", QVariant::fromValue(static_cast<qulonglong>(c->colorValue().value)));
  };
  refresh();
  refreshers_.push_back(refresh);
  InputIndicator* width = row != nullptr ? row->widthInput : nullptr;
  InputIndicator* curve = row != nullptr ? row->curveStyleInput : nullptr;
  InputIndicator* line = row != nullptr ? row->lineStyleInput : nullptr;
  connect(button, &QToolButton::clicked, this, [this, c, width, curve, line, refresh] {
    auto* picker = new ColorPickerPopup(c, width, curve, line, language_, [this, refresh] {
      refresh();
      liveUpdate();
    }, this);
    // A new picker is made at each click and deletes itself on closing. open() returns at once, so
    // its callback holds a copy of `refresh` and nothing local by reference.
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->open();
  });
  return button;
}

void IndicatorSettingsDialog::buildStyleTab(QWidget* tab) {
  auto* layout = new QVBoxLayout(tab);
  layout->setContentsMargins(20, 20, 20, 20);
  if (styleRows_.empty() && remainingStyleInputs_.empty()) {
    auto* none = new QLabel(qs(settings_texts::kNoStyle.in(language_)), tab);
    none->setObjectName(QStringLiteral("indicatorNoStyle"));
    none->setAlignment(Qt::AlignCenter);
    layout->addWidget(none);
  }
  auto heading = [&](const Tr& text) {
    auto* h = new QLabel(qs(text.in(language_)), tab);
    h->setStyleSheet(QStringLiteral("color:#94A3B8;font-size:11px;font-weight:600;"));
    layout->addWidget(h);
  };
  if (!styleRows_.empty()) heading(settings_texts::kTargets);
  for (StyleTargetRow& row : styleRows_) {
    auto* line = new QWidget(tab);
    line->setObjectName(QStringLiteral("styleRow_") + settingsObjectKey(row.name));
    auto* h = new QHBoxLayout(line);
    h->setContentsMargins(0, 2, 0, 2);
    if (row.visibilityInput != nullptr) {
      InputIndicator* vis = row.visibilityInput;
      auto* box = new QCheckBox(line);
      box->setObjectName(QStringLiteral("styleVisible_") + settingsObjectKey(row.name));
      auto refresh = [box, vis] {
        const QSignalBlocker block(box);
        // Unlike the checkbox on the inputs tab, a value that is not a boolean counts as visible
        // here.
        box->setChecked(!std::holds_alternative<bool>(vis->value()) || vis->boolValue());
      };
      refresh();
      refreshers_.push_back(refresh);
      connect(box, &QCheckBox::toggled, this, [this, vis](bool on) {
        vis->updateValue(on);
        liveUpdate();
      });
      h->addWidget(box);
    } else {
      // Takes the place of the missing checkbox, so that the names stay roughly in line.
      h->addSpacing(22);
    }
    h->addWidget(new QLabel(qs(indicatorCurveTitle(row.name, language_)), line), 1);
    if (!row.colorInputs.empty()) {
      for (std::size_t i = 0; i < row.colorInputs.size(); ++i) {
        QWidget* button = colorButton(*row.colorInputs[i], &row, line);
        // Replaces the name colorButton() gave, since a row may hold several colours: the second
        // one of "Band" becomes "styleColor_Band_1".
        button->setObjectName(QStringLiteral("styleColor_%1_%2").arg(settingsObjectKey(row.name)).arg(i));
        h->addWidget(button);
      }
    } else if (row.widthInput || row.curveStyleInput || row.lineStyleInput) {
      // A row without a colour still needs a way to its width and styles, so the picker opens with
      // a null colour and leaves out the palette and the slider.
      auto* b = new QToolButton(line);
      b->setObjectName(QStringLiteral("styleButton_") + settingsObjectKey(row.name));
      b->setText(QStringLiteral("—"));
      b->setFixedSize(76, 28);
      InputIndicator* width = row.widthInput;
      InputIndicator* curve = row.curveStyleInput;
      InputIndicator* ls = row.lineStyleInput;
      connect(b, &QToolButton::clicked, this, [this, width, curve, ls] {
        auto* picker = new ColorPickerPopup(nullptr, width, curve, ls, language_, [this] { liveUpdate(); }, this);
        picker->setAttribute(Qt::WA_DeleteOnClose);
        picker->open();
      });
      h->addWidget(b);
    }
    if (row.levelInput != nullptr) h->addWidget(numberField(*row.levelInput, line, true));
    layout->addWidget(line);
  }
  if (!remainingStyleInputs_.empty()) heading(settings_texts::kAdditional);
  for (InputIndicator* in : remainingStyleInputs_) {
    auto* h = new QHBoxLayout;
    h->addWidget(new QLabel(qs(indicatorInputTitle(in->title(), language_)), tab), 1);
    if ((in->type() == InputType::integer || in->type() == InputType::double_)) {
      h->addWidget(numberField(*in, tab, false), 1);
    } else {
      h->addWidget(inputControl(*in, tab));
    }
    layout->addLayout(h);
  }
  layout->addStretch(1);
}

void IndicatorSettingsDialog::buildAboutTab(QWidget* tab) {
  auto* layout = new QVBoxLayout(tab);
  // The click handler holds a share of the opener, which keeps it alive as long as the panel can
  // call it.
  auto urls = desktopLinkOpener();
  layout->addWidget(createIndicatorDetailPanel(kind_, language_, nullptr, [urls](const std::string& url) {
    if (urls->canOpen(url)) urls->open(url);
  }, tab));
}

// Puts the edited inputs together with the id, kind and visibility the dialog does not change.
// Both the preview and the final result come from here, so OK returns what the last preview
// showed.
IndicatorSettings IndicatorSettingsDialog::currentSettings() const {
  IndicatorSettings s;
  s.id = settings_.id;
  s.indicatorName = kind_;
  s.inputIndicators = inputs_;
  s.isVisible = indicatorVisible_;
  s.timeframe = timeframe_;
  return s;
}

void IndicatorSettingsDialog::liveUpdate() {
  // Counted so that revert() can tell whether the chart was changed at all.
  ++liveUpdates_;
  if (handler_ != nullptr) handler_->updateIndicatorSettings(currentSettings());
}

// Sends the values from load() in one update, which undoes all previews however many there were.
void IndicatorSettingsDialog::revert() {
  // Nothing was previewed: nothing to put back.
  if (handler_ == nullptr || initialInputs_.empty() || liveUpdates_ == 0) return;
  IndicatorSettings s;
  s.id = settings_.id;
  s.indicatorName = kind_;
  s.inputIndicators = initialInputs_;
  s.isVisible = indicatorVisible_;
  s.timeframe = loadTimeframe_;
  handler_->updateIndicatorSettings(s);
}

// Puts the defaults in as one more edit, not as a final step: Cancel after a reset still brings
// back the values from load(). Inputs are matched by title, and one without a default keeps its
// value.
void IndicatorSettingsDialog::resetToDefaults() {
  const auto defaults = IndicatorSettings::getIndicatorSettingsByIndicatorName(kind_);
  for (InputIndicator& in : inputs_) {
    for (const InputIndicator& d : defaults) {
      if (d.title() == in.title()) {
        in.updateValue(d.value());
        break;
      }
    }
  }
  // No timeframe means the chart's own, which is the default entry of the box.
  timeframe_.reset();
  fieldErrors_.clear();
  // The inputs must have their new values first, because the refreshers read them. They do not
  // send edit signals, so the single liveUpdate() below is the one preview of the reset.
  refreshControls();
  liveUpdate();
  message_->setText(qs(settings_texts::kResetDone.in(language_)));
  message_->setStyleSheet(QStringLiteral("color:white;background:#10B981;border-radius:6px;padding:6px;"));
  message_->show();
  // A second reset starts the two seconds again: clicked at 0 and at 1.5 s, the message goes at
  // 3.5 s and not at 2 s.
  if (messageTimer_) loop_.cancel(*messageTimer_);
  // The weak pointer does not keep alive_ going, so it expires with the dialog and the callback
  // then touches no member.
  messageTimer_ = loop_.schedule(seconds(2), [this, alive = std::weak_ptr<bool>(alive_)] {
    if (alive.expired()) return;
    messageTimer_.reset();
    message_->hide();
  });
}

void IndicatorSettingsDialog::refreshControls() {
  for (auto& r : refreshers_) r();
  if (ok_ != nullptr) ok_->setEnabled(fieldErrors_.empty());
}

// fieldErrors_ holds an entry just for fields in error, so OK is enabled exactly when the map is
// empty. Correcting one of two bad fields leaves it disabled.
void IndicatorSettingsDialog::setFieldError(const std::string& title, const std::string& error) {
  if (error.empty()) {
    fieldErrors_.erase(title);
  } else {
    fieldErrors_[title] = error;
  }
  if (ok_ != nullptr) ok_->setEnabled(fieldErrors_.empty());
}

// Accepting, rejecting and closing the window all end here. The guard makes the first call the one
// that counts, so settings are not reverted or reported twice.
void IndicatorSettingsDialog::done(int result) {
  if (finished_) return;
  finished_ = true;
  // Both are needed: an accept that did not come from the OK button is treated as a cancel and
  // reverted.
  if (confirmed_ && result == QDialog::Accepted) {
    result_ = currentSettings();
  } else {
    revert();
  }
  // Must come after revert(), which needs the handler, and before the dialog closes, so that later
  // chart events cannot start another close.
  release();
  QDialog::done(result);
  if (onFinished_) {
    // Moved out first, so that the callback runs once and stays valid in this local even if the
    // member is set anew during the call.
    auto finished = std::move(onFinished_);
    finished(result_);
  }
}

}  // namespace zedevid
