/*
 * Wraps and cuts plain text by its own measuring instead of QLabel's. clampText does the work, and
 * drawing, height and tooltip all go through it, so they agree on the lines for a given width.
 * Nothing is cached: each call lays the text out again from the label's current text, font and
 * width.
 */
#include "app/core/widgets/clamped_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>

namespace zedevid {

ClampedLines clampText(const QString& text, const QFont& font, int width, int maxLines) {
  ClampedLines out;
  const QFontMetrics metrics(font);
  // A label not yet laid out may have no width; at least one pixel and one line keep the loop
  // below meaningful.
  width = std::max(width, 1);
  maxLines = std::max(maxLines, 1);
  const QStringList paragraphs = text.split(QLatin1Char('\n'));
  for (int p = 0; p < paragraphs.size(); ++p) {
    const QString& paragraph = paragraphs[p];
    QTextLayout layout(paragraph, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      if (static_cast<int>(out.lines.size()) == maxLines - 1) {
        // The last line left holds the rest of the text, cut when it does not fit.
        QString rest = paragraph.mid(line.textStart());
        // Later paragraphs join with spaces: "a", "b" and "c" on separate lines with maxLines 2
        // give "a" and "b c".
        for (int q = p + 1; q < paragraphs.size(); ++q) rest += QLatin1Char(' ') + paragraphs[q];
        // Measured in whole pixels as the layout measures: a text as wide as the line fits, though
        // its fractional width may be a little more.
        const QString shown = metrics.horizontalAdvance(rest) <= width ? rest : metrics.elidedText(rest, Qt::ElideRight, width);
        out.cut = shown != rest;
        out.lines << shown;
        layout.endLayout();
        return out;
      }
      // Trimming drops the space at which the line wrapped.
      out.lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    // An empty paragraph still takes a line, even if the layout made none.
    if (paragraph.isEmpty() && layout.lineCount() == 0) out.lines << QString();
  }
  return out;
}

ClampedLabel::ClampedLabel(int maxLines, QWidget* parent) : QLabel(parent), maxLines_(std::max(maxLines, 1)) {
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Must agree with hasHeightForWidth().
  policy.setHeightForWidth(maxLines_ > 1);
  setSizePolicy(policy);
}

void ClampedLabel::setFullText(const QString& text) {
  // Qualified because the parameter hides text().
  if (text == QLabel::text()) return;
  setText(text);
  updateGeometry();
  followCut();
  update();
}

ClampedLines ClampedLabel::shownLines() const { return clampText(text(), font(), contentsRect().width(), maxLines_); }

// Counts paragraphs, not wrapped lines: three paragraphs with maxLines 2 ask for two line heights
// at the width of the widest paragraph.
QSize ClampedLabel::sizeHint() const {
  const QFontMetrics metrics(font());
  int wide = 0;
  const QStringList paragraphs = text().split(QLatin1Char('\n'));
  for (const QString& p : paragraphs) wide = std::max(wide, metrics.horizontalAdvance(p));
  const QMargins m = contentsMargins();
  const int lines = std::min(static_cast<int>(paragraphs.size()), maxLines_);
  return {wide + m.left() + m.right() + 1, lines * metrics.lineSpacing() + m.top() + m.bottom()};
}

QSize ClampedLabel::minimumSizeHint() const {
  const QFontMetrics metrics(font());
  const QMargins m = contentsMargins();
  // As narrow as "…": the layout may cut the text, never push the neighbours out.
  return {metrics.horizontalAdvance(QStringLiteral("\u2026")) + m.left() + m.right(), metrics.lineSpacing() + m.top() + m.bottom()};
}

// Takes the margins off first, as contentsRect() does for shownLines(), so the height matches the
// lines drawn.
int ClampedLabel::heightForWidth(int width) const {
  const QMargins m = contentsMargins();
  const int lines = std::max<int>(1, static_cast<int>(clampText(text(), font(), width - m.left() - m.right(), maxLines_).lines.size()));
  return lines * QFontMetrics(font()).lineSpacing() + m.top() + m.bottom();
}

void ClampedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setFont(font());
  painter.setPen(palette().color(foregroundRole()));
  const QRect area = contentsRect();
  const QFontMetrics metrics(font());
  int y = area.top();
  // A one-line label is centred vertically: 30 pixels of height and 18 of line spacing start it 6
  // down. Several lines start at the top.
  if (!hasHeightForWidth()) y += std::max(0, (area.height() - metrics.lineSpacing()) / 2);
  for (const QString& line : shownLines().lines) {
    painter.drawText(QRect(area.left(), y, area.width(), metrics.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, line);
    y += metrics.lineSpacing();
  }
}

void ClampedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  followCut();
}

void ClampedLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  // A new font or style can change where lines break, so both the size hints and the tooltip are
  // renewed.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    updateGeometry();
    followCut();
  }
}

// An empty tooltip removes the one left from when the text was cut.
void ClampedLabel::followCut() { setToolTip(isCut() ? text() : QString()); }

}  // namespace zedevid
