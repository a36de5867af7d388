#pragma once

// A user's round picture: the stored avatar when its bytes decode, else the initials on the
// palette's primary colour. Shared by the account tile and the profile page.

#include <QPixmap>
#include <QString>
#include <optional>
#include <string>

namespace zedevid {

struct AppThemeStyle;

// The first letters of the first and last names, upper-cased; else the first letter of the
// e-mail address; else "?".
QString avatarInitials(const QString& firstName, const QString& lastName, const QString& email);
// A `size` by `size` circle; `style` null draws in neutral greys.
QPixmap avatarPixmap(const std::optional<std::string>& bytes, const QString& initials, int size, const AppThemeStyle* style);

}  // namespace zedevid
