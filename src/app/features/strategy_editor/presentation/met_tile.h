#pragma once

#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>
#include <algorithm>

#include "app/core/widgets/clamped_label.h"

namespace zedevid {

// A composite row's tile: the composite's summary on one line and its name in at most two below,
// each cut with "…" where the row is too narrow (an indicator's name is long by nature); the whole
// text is the tooltip. Both looks are drawn here from the met flag, so a flip repaints the tile
// without a style-sheet pass. `text()` keeps the whole text, summary and name on two lines.
class MetTile : public QPushButton {
 public:
  explicit MetTile(QWidget* parent) : QPushButton(parent) {
    setAttribute(Qt::WA_Hover);
    setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 8px; border: 1px solid transparent; border-radius: 8px;"
                                 " background: transparent; }"));
    // A button is of fixed height by default, which would hold the tile at its widest text's
    // lines; the lines of its width decide instead.
    QSizePolicy policy = sizePolicy();
    policy.setVerticalPolicy(QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }
  void setLines(const QString& summary, const QString& title) {
    summary_ = summary;
    title_ = title;
    setText(summary.isEmpty() ? title : summary + QStringLiteral("\n") + title);
    setToolTip(text());
    updateGeometry();
  }
  // The summary's line and the name's lines as drawn at `width` (the tile's own when -1).
  ClampedLines summaryLines(int width = -1) const {
    if (summary_.isEmpty()) return {};
    return clampText(summary_, font(), textWidth(width), 1);
  }
  ClampedLines titleLines(int width = -1) const { return clampText(title_, font(), textWidth(width), 2); }
  bool isCut() const { return summaryLines().cut || titleLines().cut; }
  void setMet(bool met) {
    if (property("met").isValid() && met_ == met) return;
    met_ = met;
    setProperty("met", met);
    update();
  }
  QSize sizeHint() const override {
    const QFontMetrics metrics(font());
    const int wide = std::max(summary_.isEmpty() ? 0 : metrics.horizontalAdvance(summary_), metrics.horizontalAdvance(title_));
    return {wide + 2 * kPad + 1, heightForWidth(wide + 2 * kPad + 1)};
  }
  QSize minimumSizeHint() const override {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(QStringLiteral("\u2026")) + 2 * kPad,
            (summary_.isEmpty() ? 1 : 2) * metrics.lineSpacing() + 2 * kPad};
  }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override {
    const int lines = static_cast<int>(summaryLines(width).lines.size() + std::max<qsizetype>(1, titleLines(width).lines.size()));
    return lines * QFontMetrics(font()).lineSpacing() + 2 * kPad;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool hover = underMouse() && isEnabled();
    const QColor border = met_ ? QColor(0x22, 0xc5, 0x5e) : QColor(139, 92, 246, 115);
    const QColor fill = met_ ? QColor(34, 197, 94, hover ? 46 : 26) : hover ? QColor(99, 102, 241, 36) : QColor(128, 128, 128, 15);
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.setFont(font());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    const QFontMetrics metrics(font());
    const int lineHeight = metrics.lineSpacing();
    QStringList lines = summaryLines().lines;
    lines += titleLines().lines;
    const int h = static_cast<int>(lines.size()) * lineHeight;
    int y = std::max(kPad, (height() - h) / 2);
    for (const QString& line : lines) {
      painter.drawText(QRect(kPad, y, textWidth(-1), lineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
      y += lineHeight;
    }
  }

 private:
  // The frame's 1 and the padding's 8 on each side.
  static constexpr int kPad = 9;
  int textWidth(int width) const { return std::max(1, (width < 0 ? this->width() : width) - 2 * kPad); }
  QString summary_;
  QString title_;
  bool met_ = false;
};

}  // namespace zedevid
