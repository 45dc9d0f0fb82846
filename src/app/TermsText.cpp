// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TermsText.h"

using namespace Qt::StringLiterals;

namespace kelvane {

QStringList termsLines()
{
    return {
        u"Le logiciel de référence de la construction, désigné sous son nom "_s,
        u"abrégé Kelvane, est une application Windows adossée à une base de "_s,
        u"données des documents réglementaires et techniques de la "_s,
        u"construction. Il couvre toutes les phases de l'élaboration d'un "_s,
        u"projet, des études d'opportunité et de faisabilité jusqu'à sa "_s,
        u"maturation et à sa réalisation."_s,
        u""_s,
        u"Le logiciel tente de répondre aux besoins "_s,
        u"des professionnels du bâtiment :"_s,
        u" - le maître de l'ouvrage,"_s,
        u" - le maître d'oeuvre,"_s,
        u" - le contrôleur technique,"_s,
        u" - l'entreprise de réalisation,"_s,
        u" - les sous-traitants,"_s,
        u" - les fournisseurs,"_s,
        u" - les fabricants de matériaux et de composants."_s,
        u""_s,
        u"Tel qu'il a été conçu, le logiciel est une aide indispensable à ces "_s,
        u"acteurs de la construction dans leurs décisions et interventions."_s,
        u""_s,
        u"La base de données rassemble, autant que faire se peut, la "_s,
        u"réglementation technique et les normes en vigueur en Algérie, "_s,
        u"ainsi que quelques normes internationales ; d'autres normes et "_s,
        u"documents techniques y figurent à titre "_s,
        u"d'information."_s,
        u""_s,
        u"A cet effet :"_s,
        u""_s,
        u" - Le logiciel  ne peut être considéré, comme un guide de "_s,
        u"prescriptions du bâtiment, qu’à titre indicatif."_s,
        u""_s,
        u" - Il est élaboré à titre pédagogique non lucratif."_s,
        u""_s,
        u" - Sous cette dernière réserve, le contenu du cédérom ne peut "_s,
        u"donc en aucune manière faire l'objet, même partiellement, d'une "_s,
        u"utilisation commerciale."_s,
        u""_s,
        u" - L’utilisation de logiciel entraîne l'acceptation de tous les termes "_s,
        u"et conditions présents dans cet avertissement conformément à la "_s,
        u"réglementation en vigueur notamment celle régissant l’utilisation "_s,
        u"des documents réglementaires et technique en Algérie. "_s,
        u""_s,
        u" - Si vous n’acceptez pas  les termes de cet avertissement, vous ne "_s,
        u"pouvez pas utiliser ce logiciel. "_s,
        u""_s,
    };
}

} // namespace kelvane
