#pragma once

// Text in at most a given number of lines: it wraps at word boundaries, breaks a word longer than
// the line (an indicator's name), and ends the last line with "…" when the rest does not fit. The
// whole text is the tooltip while any of it is cut. `text()` stays the whole text.

#include <QLabel>
#include <QStringList>

namespace zedevid {

struct ClampedLines {
  QStringList lines;
  bool cut = false;
};

// The lines `text` takes in `width` pixels of `font`, at most `maxLines` of them; a line break in
// the text starts a new line.
ClampedLines clampText(const QString& text, const QFont& font, int width, int maxLines);

class ClampedLabel : public QLabel {
 public:
  explicit ClampedLabel(int maxLines, QWidget* parent = nullptr);
  void setFullText(const QString& text);
  // The lines as drawn at the label's current width.
  ClampedLines shownLines() const;
  bool isCut() const { return shownLines().cut; }
  int maxLines() const { return maxLines_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return maxLines_ > 1; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void followCut();
  int maxLines_;
};

}  // namespace zedevid
