#pragma once

// Texts between the logic (UTF-8 std::string) and Qt (QString).

#include <QString>
#include <string>
#include <string_view>

namespace zedevid {

inline QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
inline std::string toStd(const QString& text) { return text.toStdString(); }
// A button's text shown as written: a single "&" would otherwise mark a shortcut letter.
inline QString buttonText(const QString& text) {
  QString escaped = text;
  return escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace zedevid
