#pragma once

// The widgets every screen builds the same way: a wrapped label in a named text style with an
// object name (which the theme's sheet and the tests find it by), the primary and link buttons, and
// the centred column of a page. Loop thread only, like every widget.

#include <QString>

#include "app/core/theme/text_styles.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace zedevid {

QLabel* roleLabel(TextStyle style, const QString& name, QWidget* parent);
QLabel* roleLabel(TextStyle style, const char* name, QWidget* parent);
// The same label keeping its height for a width (MeasuredLabel), for a page laid out again often.
QLabel* measuredRoleLabel(TextStyle style, const char* name, QWidget* parent);
QPushButton* primaryButton(const char* name, QWidget* parent);
QPushButton* linkButton(const char* name, QWidget* parent);
// A column of at most `maxWidth` centred on `page`; with `fill` it takes the page's whole height
// (for a page that scrolls its own list).
QVBoxLayout* centredColumn(QWidget* page, int maxWidth, bool fill = false);
// A frameless area for one row (chips, tabs) that scrolls sideways rather than widen its parent;
// the row itself is the caller's, set with `setWidget`.
QScrollArea* sidewaysScrollArea(const char* name, QWidget* parent);

}  // namespace zedevid
