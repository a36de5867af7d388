// The glowing text field of the sign-in forms.

#include "app/features/authentication/presentation/login_screen.h"
#include "app/features/authentication/presentation/login_screen_parts.h"

namespace zedevid {

// An empty `inputName` falls back to "input". The error line starts hidden, so the layout gives it
// no room until a message appears.
GlowTextField::GlowTextField(const QString& name, bool obscure, QWidget* parent, const QString& inputName)
    : QFrame(parent) {
  setObjectName(name);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(6);
  box_ = new QWidget(this);
  box_->setObjectName(QStringLiteral("glowBox"));
  auto* row = new QHBoxLayout(box_);
  row->setContentsMargins(20, 14, 16, 14);
  input_ = new QLineEdit(box_);
  input_->setObjectName(inputName.isEmpty() ? QStringLiteral("input") : inputName);
  input_->setFrame(false);
  // Focus changes reach the line edit, but this frame paints the glow; the filter is how it learns
  // of them.
  input_->installEventFilter(this);
  row->addWidget(input_, 1);
  if (obscure) {
    input_->setEchoMode(QLineEdit::Password);
    eye_ = new QToolButton(box_);
    eye_->setObjectName(QStringLiteral("eye"));
    // Pressing the eye leaves the focus in the input, so typing can go on and the glow stays
    // bright.
    eye_->setFocusPolicy(Qt::NoFocus);
    eye_->setIcon(eyeIcon(false));
    eye_->setAutoRaise(true);
    connect(eye_, &QToolButton::clicked, this, [this] {
      // Read before the switch: a first click finds true, shows the text and sets `eyeIcon(true)`.
      const bool hidden = input_->echoMode() == QLineEdit::Password;
      input_->setEchoMode(hidden ? QLineEdit::Normal : QLineEdit::Password);
      eye_->setIcon(eyeIcon(hidden));
    });
    row->addWidget(eye_);
  }
  outer->addWidget(box_);
  errorLine_ = new QLabel(this);
  errorLine_->setObjectName(QStringLiteral("fieldError"));
  errorLine_->setContentsMargins(4, 0, 0, 0);
  errorLine_->setWordWrap(true);
  errorLine_->hide();
  outer->addWidget(errorLine_);
}

std::string GlowTextField::text() const { return toStd(input_->text()); }

// No value clears the error. An empty string still counts as one: the frame turns to the error
// colour, but no line is shown.
void GlowTextField::showError(const std::optional<std::string>& message) {
  error_ = message;
  errorLine_->setText(message ? qs(*message) : QString());
  errorLine_->setVisible(message && !message->empty());
  update();
}

// Without a validator any text passes. Otherwise a returned message, even an empty one, means
// failure.
bool GlowTextField::validate() {
  if (!validator_) {
    showError(std::nullopt);
    return true;
  }
  const auto message = validator_(text());
  showError(message);
  return !message.has_value();
}

void GlowTextField::clearError() { showError(std::nullopt); }

// Only the pointer is kept, so the style must outlive its use here. Null stops the custom painting
// but leaves the earlier style sheets in place.
void GlowTextField::setStyle(const AppThemeStyle* style) {
  style_ = style;
  if (!style) return;
  input_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: %1; font-size: 14px; border: none; }")
                            .arg(css(style->onSurface)));
  errorLine_->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(css(style->error)));
  if (eye_) eye_->setStyleSheet(QStringLiteral("color: %1; border: none;").arg(css(style->outline)));
  update();
}

bool GlowTextField::eventFilter(QObject* watched, QEvent* event) {
  // Only requests a repaint; the event goes on, so the input still handles its focus.
  if (watched == input_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) update();
  return QFrame::eventFilter(watched, event);
}

void GlowTextField::mousePressEvent(QMouseEvent* event) {
  // Makes the padding around the input clickable too.
  if (!input_->hasFocus()) input_->setFocus(Qt::MouseFocusReason);
  QFrame::mousePressEvent(event);
}

void GlowTextField::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  if (!style_) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(box_->geometry()).adjusted(1, 1, -1, -1);
  const Argb tertiary = style_->tertiary;
  QColor glow, start, end, inner = toQColor(style_->surface);
  double glowAlpha = 0.08;
  if (error_) {
    glow = toQColor(style_->error);
    glowAlpha = 0.35;
    start = toQColor(style_->error);
    end = toQColor(style_->error);
    end.setAlphaF(0.7);
  } else {
    glow = toQColor(tertiary);
    glowAlpha = input_->hasFocus() ? 0.30 : 0.08;
    start = toQColor(style_->primary);
    end = toQColor(tertiary);
  }
  // The glow: a few widening rounded outlines, fading outwards.
  for (int i = 3; i >= 1; --i) {
    QColor g = glow;
    // With focus, 0.30 gives alphas of 0.075, 0.10 and 0.15 for widths 6, 4 and 2. The strokes
    // overlap, so the glow is strongest at the edge.
    g.setAlphaF(glowAlpha / (i + 1));
    p.setPen(QPen(g, i * 2.0));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, 12, 12);
  }
  QLinearGradient frame(box.topLeft(), box.bottomRight());
  frame.setColorAt(0, start);
  frame.setColorAt(1, end);
  QPainterPath outerPath, innerPath;
  outerPath.addRoundedRect(box, 12, 12);
  // Radius 10.5 is 12 less the 1.5 inset, which keeps the ring equally thick round the corners.
  innerPath.addRoundedRect(box.adjusted(1.5, 1.5, -1.5, -1.5), 10.5, 10.5);
  p.setPen(Qt::NoPen);
  // Subtracting the inner path confines the gradient to the ring.
  p.fillPath(outerPath.subtracted(innerPath), frame);
  p.fillPath(innerPath, inner);
}

}  // namespace zedevid
