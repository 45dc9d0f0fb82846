// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Credits.h"

using namespace Qt::StringLiterals;

namespace kelvane {

QStringList creditLines()
{
    return {
        u"Kelvane 3 — Référentiel des documents réglementaires et techniques de la construction"_s,
        u"Initiateur du projet : Centre d'Études et de Documentation du Bâtiment"_s,
        u"Conception et réalisation : Centre d'Études et de Documentation du Bâtiment — Département Information "
        u"et Documentation"_s,
        u"Saisie de la base de données : Département Information et Documentation — A. Benamar, S. Haddad, "
        u"N. Ouali"_s,
        u"Conception et programmation : Cellule des Systèmes d'Information — K. Mansouri, F. Belkacem"_s,
        u"www.kelvane-batiment.example"_s,
    };
}

} // namespace kelvane
