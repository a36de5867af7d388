#pragma once

// Small pieces the runner screens share: colours of the palette as style sheet texts, tinted
// boxes, and a transient message line.

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QString>

#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/screen.h"

namespace zedevid::runner_ui {

const AppThemeStyle& styleOf(const ScreenContext& context);
QString rgba(Argb colour, double opacity = 1.0);
// A rounded box tinted with `colour` (background at 12 %, border at 45 %).
QFrame* tintedBox(Argb colour, QWidget* parent);
QLabel* label(const std::string& text, QWidget* parent, const char* objectName = nullptr, bool wrap = true);
// The colour role a label's text is drawn in, kept as a property for checks: "success", "error", ...
// Takes a widget out of its parent at once (so lookups no longer find it) and deletes it later
// (it may be running one of its own handlers).
void dropLater(QWidget* widget);
void setColourRole(QWidget* widget, const char* role, Argb colour);

}  // namespace zedevid::runner_ui
