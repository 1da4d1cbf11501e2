#pragma once
// Conversions between the toolkit's strings and Qt's, for the GUI library's own use.

#include "taString.h"

#include <QString>

inline QString toQ(const taString& s) { return QString::fromStdString(s.str()); }
inline taString fromQ(const QString& s) { return taString(s.toStdString()); }
