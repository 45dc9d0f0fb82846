#pragma once

#include <QString>

namespace kelvane {

// text with its accents dropped (decomposed, combining marks removed) and
// its letter case folded: "Élevée" → "elevee". What users mean when they
// type without accents or capitals.
QString foldAccentsAndCase(const QString &text);

} // namespace kelvane
