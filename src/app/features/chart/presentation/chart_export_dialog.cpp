/*
 * Renders a chart widget to a PNG, previews it and writes it to a file the user picks. The dialog
 * gives its controller two functions, one that captures the view as PNG bytes and one that stores
 * bytes under a chosen path. Changes to the quality box and watermark tick go to the controller,
 * whose state changes come back through render(), the place where the preview, options and save
 * button are updated. Saving runs through save(), which reports the outcome and closes the dialog
 * only on success. The view and event loop are borrowed pointers, so they have to outlive the
 * dialog's use of them.
 */
#include "app/features/chart/presentation/chart_export_dialog.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/qt_text.h"

namespace zedevid {
namespace {

inline constexpr Tr kExportTitle{"Export HD Chart Snapshot", "Exporter une capture HD du graphique", "Экспорт снимка графика в HD"};
inline constexpr Tr kExportQuality{"Quality:", "Qualité :", "Качество:"};
inline constexpr Tr kExportStandard{"1x Standard", "1x Standard", "1x Стандартное"};
inline constexpr Tr kExportHighDefinition{"2x High Definition (HD)", "2x Haute Définition (HD)", "2x Высокое разрешение (HD)"};
inline constexpr Tr kExportWatermarkLong{"Zedevid Watermark:", "Filigrane Zedevid :", "Водяной знак Zedevid:"};
inline constexpr Tr kExportWatermarkShort{"Watermark:", "Filigrane :", "Водяной знак:"};
inline constexpr Tr kExportNoPreview{"Failed to generate preview", "Échec de la génération de l'aperçu", "Не удалось сформировать предпросмотр"};
inline constexpr Tr kExportCancel{"Cancel", "Annuler", "Отмена"};
inline constexpr Tr kExportSave{"Save Snapshot (PNG)", "Enregistrer la capture (PNG)", "Сохранить снимок (PNG)"};
inline constexpr Tr kExportSaving{"Saving...", "Enregistrement...", "Сохранение..."};
inline constexpr Tr kExportSaved{"Chart screenshot saved successfully!", "Capture d'écran du graphique enregistrée avec succès !",
                           "Скриншот графика успешно сохранен!"};
inline constexpr Tr kExportSaveFailed{"Failed to save chart screenshot.",
                                "Échec de l'enregistrement de la capture d'écran du graphique.",
                                "Не удалось сохранить скриншот графика."};

// Band height in image pixels, not view pixels, so a higher ratio hides less of the chart: at 1x
// it covers 44 view pixels, at 2x only 22.
constexpr int kExportBand = 44;

// Multiplies the colour's own alpha by the opacity rather than replacing it: an opaque colour at
// 0.4 ends at 0.4, one that is already half transparent ends near 0.2. fromRgba is needed because
// QColor's plain QRgb constructor ignores alpha.
QColor exportColour(Argb argb, double opacity = 1.0) {
  QColor c = QColor::fromRgba(argb);
  c.setAlphaF(c.alphaF() * opacity);
  return c;
}

class ExportPlatformSnapshotFileDialog final : public SnapshotFileDialog {
 public:
  std::optional<std::string> askSavePath(QWidget* parent, const std::string& suggestedName) override {
    const QString path = QFileDialog::getSaveFileName(parent, QString(), qs(suggestedName), QStringLiteral("PNG (*.png)"));
    // Qt returns an empty path when the user cancels, which becomes nullopt so that callers can
    // tell it from a failed write.
    if (path.isEmpty()) return std::nullopt;
    return toStd(path);
  }
};

}  // namespace

std::shared_ptr<SnapshotFileDialog> platformSnapshotFileDialog() { return std::make_shared<ExportPlatformSnapshotFileDialog>(); }

QImage renderChartSnapshot(QWidget& view, double pixelRatio, bool watermark, const std::string& footerLine) {
  // A view of 800 by 600 at ratio 2 gives an image of 1600 by 1200 pixels.
  QImage image(view.size() * pixelRatio, QImage::Format_ARGB32_Premultiplied);
  // With the ratio set, the painter works in view coordinates and the widget is drawn at the
  // higher resolution instead of being enlarged afterwards.
  image.setDevicePixelRatio(pixelRatio);
  image.fill(Qt::black);
  {
    // Scoped so that this painter ends before the ratio is reset and a second painter opens on the
    // same image; Qt allows one active painter per image.
    QPainter painter(&image);
    view.render(&painter);
  }
  // Back to plain pixels, so the band code below can use the image's width and height directly.
  image.setDevicePixelRatio(1.0);
  if (!watermark) return image;
  // The band is in image pixels: 44 rows at every ratio, in the default palette's colours.
  const AppThemeStyle& s = obsidianHybridStyle();
  QPainter p(&image);
  p.setRenderHint(QPainter::TextAntialiasing);
  const int w = image.width();
  const int h = image.height();
  // The band is painted over the bottom of the chart; the image doesn't grow. In an image 1200
  // pixels high it takes rows 1156 to 1199.
  const QRect band(0, h - kExportBand, w, kExportBand);
  // At 0.9 opacity the chart shows through faintly. A palette value of 0 counts as not set and
  // falls back to surface; the tagline colour below does the same.
  p.fillRect(band, exportColour(s.surfaceDim != 0 ? s.surfaceDim : s.surface, 0.9));
  p.fillRect(QRect(0, h - kExportBand, w, 1), exportColour(s.outlineVariant));
  QFont brand;
  brand.setPixelSize(16);
  brand.setWeight(QFont::Black);
  brand.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
  p.setFont(brand);
  p.setPen(exportColour(s.primary));
  const QString name = QStringLiteral("ZEDEVID");
  // Measured with the brand font, letter spacing included, because the tagline starts where the
  // name ends.
  const int nameWidth = QFontMetrics(brand).horizontalAdvance(name);
  p.drawText(QRect(20, h - kExportBand, nameWidth + 2, kExportBand), Qt::AlignVCenter | Qt::AlignLeft, name);
  QFont tagline;
  tagline.setPixelSize(12);
  tagline.setWeight(QFont::DemiBold);
  tagline.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
  p.setFont(tagline);
  p.setPen(exportColour(s.onSurfaceVariant != 0 ? s.onSurfaceVariant : s.onSurface));
  p.drawText(QRect(20 + nameWidth, h - kExportBand, w, kExportBand), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral(" • TRADING ANALYSIS"));
  QFont info;
  info.setPixelSize(12);
  info.setWeight(QFont::Medium);
  p.setFont(info);
  p.setPen(exportColour(s.onSurface));
  // The rectangle stops 20 pixels short of the right edge, mirroring the left margin of the brand
  // name.
  p.drawText(QRect(0, h - kExportBand, w - 20, kExportBand), Qt::AlignVCenter | Qt::AlignRight, qs(footerLine));
  return image;
}

// The two functions given to the controller read inputs_ through this, which works because inputs_
// is declared before controller_ and so is filled first.
ChartExportDialog::ChartExportDialog(Inputs inputs, QWidget* parent)
    : QDialog(parent),
      inputs_(std::move(inputs)),
      controller_(
          [this](double ratio, bool watermark) -> std::optional<std::string> {
            // No view, or an image that can't be encoded, gives nullopt instead of bytes.
            if (inputs_.view == nullptr) return std::nullopt;
            // The loop's clock is preferred over the system's, and it is read on each capture, so
            // the footer shows the time of that capture and not of the dialog's opening.
            const DateTime now = (inputs_.loop != nullptr ? inputs_.loop->now() : DateTime::now()).toLocal();
            const QImage image = renderChartSnapshot(*inputs_.view, ratio, watermark,
                                                     snapshotFooterLine(inputs_.instrument, inputs_.resolutionName, inputs_.strategy, now));
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            if (!image.save(&buffer, "PNG")) return std::nullopt;
            return bytes.toStdString();
          },
          [this](const std::string& bytes, const std::string& fileName) -> std::optional<bool> {
            // Three outcomes: nullopt when the user cancels, false when there is no file dialog or
            // the write fails, true when all bytes are written.
            if (!inputs_.files) return false;
            const auto path = inputs_.files->askSavePath(this, fileName);
            if (!path) return std::nullopt;
            QFile file(qs(*path));
            if (!file.open(QIODevice::WriteOnly)) return false;
            // A short write counts as failure, and flush is checked because QFile buffers: an
            // error such as a full disk may only show up there.
            return file.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size()) && file.flush();
          }) {
  setObjectName(QStringLiteral("chartExportDialog"));
  const Language l = inputs_.language;
  setWindowTitle(qs(kExportTitle.in(l)));
  setModal(true);
  setMaximumWidth(700);
  const AppThemeStyle& s = obsidianHybridStyle();
  auto* column = new QVBoxLayout(this);
  const int pad = inputs_.compact ? 16 : 20;
  column->setContentsMargins(pad, pad, pad, pad);
  column->setSpacing(12);
  auto* header = new QHBoxLayout;
  auto* icon = new QLabel(QStringLiteral("⤓"), this);
  icon->setStyleSheet(QStringLiteral("color:%1;font-size:18px;").arg(exportColour(s.primary).name()));
  auto* title = new QLabel(qs(kExportTitle.in(l)), this);
  title->setObjectName(QStringLiteral("chartExportTitle"));
  title->setStyleSheet(QStringLiteral("font-size:16px;font-weight:600;"));
  auto* close = new QPushButton(QStringLiteral("×"), this);
  close->setObjectName(QStringLiteral("chartExportClose"));
  close->setFlat(true);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  header->addWidget(icon);
  header->addWidget(title, 1);
  header->addWidget(close);
  column->addLayout(header);
  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  column->addWidget(divider);

  preview_ = new QLabel(this);
  preview_->setObjectName(QStringLiteral("chartExportPreview"));
  preview_->setAlignment(Qt::AlignCenter);
  preview_->setFixedHeight(inputs_.compact ? 220 : 300);
  preview_->setMinimumWidth(inputs_.compact ? 280 : 560);
  preview_->setStyleSheet(QStringLiteral("QLabel#chartExportPreview{background:%1;border:1px solid %2;border-radius:8px;}")
                              .arg(exportColour(s.surfaceContainerLowest).name(), exportColour(s.outlineVariant).name()));
  column->addWidget(preview_);

  quality_ = new QComboBox(this);
  quality_->setObjectName(QStringLiteral("chartExportQuality"));
  // The ratio is stored as a double in the item's data; render() looks the item up by that value,
  // so a new quality needs matching data here.
  quality_->addItem(qs(kExportStandard.in(l)), 1.0);
  quality_->addItem(inputs_.compact ? QStringLiteral("2x HD") : qs(kExportHighDefinition.in(l)), 2.0);
  quality_->addItem(inputs_.compact ? QStringLiteral("3x Ultra HD") : QStringLiteral("3x Ultra HD (4K)"), 3.0);
  watermark_ = new QCheckBox(this);
  watermark_->setObjectName(QStringLiteral("chartExportWatermark"));
  auto* qualityLabel = new QLabel(qs(kExportQuality.in(l)), this);
  auto* watermarkLabel = new QLabel(qs((inputs_.compact ? kExportWatermarkShort : kExportWatermarkLong).in(l)), this);
  if (inputs_.compact) {
    // The compact layout gives each option its own row, label on the left and control on the
    // right.
    for (auto [label, control] : {std::pair<QWidget*, QWidget*>{qualityLabel, quality_}, {watermarkLabel, watermark_}}) {
      auto* row = new QHBoxLayout;
      row->addWidget(label);
      row->addStretch(1);
      row->addWidget(control);
      column->addLayout(row);
    }
  } else {
    auto* row = new QHBoxLayout;
    row->addWidget(qualityLabel);
    row->addWidget(quality_);
    row->addStretch(1);
    row->addWidget(watermarkLabel);
    row->addWidget(watermark_);
    column->addLayout(row);
  }
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(12);
  buttons->addStretch(1);
  auto* cancel = new QPushButton(qs(kExportCancel.in(l)), this);
  cancel->setObjectName(QStringLiteral("chartExportCancel"));
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  save_ = new QPushButton(this);
  save_->setObjectName(QStringLiteral("chartExportSave"));
  // The disabled colour is written with its alpha (HexArgb), since the plain name() form would
  // drop the 0.4 opacity.
  save_->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border-radius:6px;padding:6px 14px;font-weight:600;}"
                                      "QPushButton:disabled{background:%3;}")
                           .arg(exportColour(s.primary).name(), exportColour(s.onPrimary).name(), exportColour(s.primary, 0.4).name(QColor::HexArgb)));
  connect(save_, &QPushButton::clicked, this, [this] { save(); });
  buttons->addWidget(cancel);
  buttons->addWidget(save_);
  column->addLayout(buttons);

  // Connected after the items are added, because the first addItem selects index 0 and would
  // otherwise send a ratio to the controller during construction. The index is -1 when nothing is
  // selected.
  connect(quality_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index >= 0) controller_.setPixelRatio(quality_->itemData(index).toDouble());
  });
  connect(watermark_, &QCheckBox::toggled, this, [this](bool on) {
    // Forwards only a real difference from the controller's state, so an echo of the current value
    // doesn't start another change.
    if (on != controller_.state().includeWatermark) controller_.toggleWatermark(on);
  });
  changes_ = controller_.onChanged().listen([this](const ChartExportState& state) { render(state); });
  // Fills the controls from the current state, which also gives the save button its text.
  render(controller_.state());
  // The first capture once the dialog is up.
  if (inputs_.loop != nullptr) {
    // The posted task can run after the dialog is gone, so the weak pointer is tested before
    // isVisible() touches this. A dialog hidden by then skips the capture, and without a loop none
    // is started here.
    inputs_.loop->post([this, alive = std::weak_ptr<int>(alive_)] {
      if (!alive.expired() && isVisible()) controller_.generatePreview();
    });
  }
}

ChartExportDialog::~ChartExportDialog() {
  // Ends the listening before any member is destroyed, so render() can't be called on a dialog
  // that is being torn down.
  changes_.close();
}

// Brings every control in line with the given state; it runs once from the constructor and then on
// each change.
void ChartExportDialog::render(const ChartExportState& state) {
  const Language l = inputs_.language;
  {
    // Without the blockers, setting the controls from code would fire their handlers and feed the
    // state back into the controller.
    const QSignalBlocker block(quality_);
    // findData returns -1 for a ratio not in the list; the first entry is shown then.
    quality_->setCurrentIndex(std::max(0, quality_->findData(state.pixelRatio)));
  }
  {
    const QSignalBlocker block(watermark_);
    watermark_->setChecked(state.includeWatermark);
  }
  if (state.isGenerating) {
    preview_->setPixmap({});
    preview_->setText(QStringLiteral("…"));
  } else if (!state.previewBytes) {
    preview_->setPixmap({});
    preview_->setText(qs(kExportNoPreview.in(l)));
  } else {
    QImage image;
    image.loadFromData(reinterpret_cast<const uchar*>(state.previewBytes->data()), static_cast<int>(state.previewBytes->size()), "PNG");
    // Leaves room for the 1 pixel border on each side. Larger images shrink to fit and smaller
    // ones keep their size: with a label of 560 by 300 the box is 558 by 298, and a 1600 by 1200
    // capture becomes 397 by 298.
    const QSize box = preview_->size() - QSize(2, 2);
    preview_->setPixmap(QPixmap::fromImage(image.width() > box.width() || image.height() > box.height()
                                                ? image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                                : image));
  }
  save_->setText(qs((state.isGenerating ? kExportSaving : kExportSave).in(l)));
  // Saving needs finished bytes, so the button is off during a capture and after a failed one.
  save_->setEnabled(state.previewBytes.has_value() && !state.isGenerating);
}

void ChartExportDialog::save() {
  // Taken before saveImage because the file dialog runs its own event loop, during which this
  // dialog may be deleted. After that call no member may be touched until the pointer has been
  // checked.
  std::weak_ptr<int> alive = alive_;
  const ChartExportSave outcome = controller_.saveImage(inputs_.fileName);
  if (alive.expired()) return;
  // A cancelled save dialog is no failure: the export dialog stays, saying nothing.
  if (outcome == ChartExportSave::cancelled) return;
  const bool saved = outcome == ChartExportSave::saved;
  if (message_) message_(qs((saved ? kExportSaved : kExportSaveFailed).in(inputs_.language)), !saved);
  // On failure the dialog stays open, so the user can try again or choose another place.
  if (saved) accept();
}

}  // namespace zedevid
