// SPDX-License-Identifier: GPL-3.0-or-later
#include "GeneratedPdf.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

using namespace Qt::StringLiterals;

namespace kelvane::bench {

namespace {

// The list includes "béton", which FindBench's indexing call and queries search for; the short
// French function words repeat often, as in real text.
const QStringList kVocabulary = {
    u"béton"_s, u"armé"_s, u"acier"_s, u"armature"_s, u"fondation"_s, u"superficielle"_s, u"profonde"_s,
    u"charpente"_s, u"métallique"_s, u"bois"_s, u"poteau"_s, u"poutre"_s, u"plancher"_s, u"dalle"_s,
    u"voile"_s, u"escalier"_s, u"toiture"_s, u"couverture"_s, u"tuile"_s, u"étanchéité"_s, u"terrasse"_s,
    u"isolation"_s, u"thermique"_s, u"acoustique"_s, u"menuiserie"_s, u"extérieure"_s, u"façade"_s,
    u"enduit"_s, u"mortier"_s, u"ciment"_s, u"chaux"_s, u"granulat"_s, u"sable"_s, u"gravillon"_s,
    u"adjuvant"_s, u"résistance"_s, u"compression"_s, u"traction"_s, u"flexion"_s, u"cisaillement"_s,
    u"charge"_s, u"permanente"_s, u"exploitation"_s, u"neige"_s, u"vent"_s, u"séisme"_s, u"incendie"_s,
    u"sécurité"_s, u"calcul"_s, u"vérification"_s, u"exécution"_s, u"réception"_s, u"contrôle"_s,
    u"essai"_s, u"norme"_s, u"règle"_s, u"article"_s, u"annexe"_s, u"tableau"_s, u"figure"_s,
    u"coefficient"_s, u"valeur"_s, u"caractéristique"_s, u"nominale"_s, u"épaisseur"_s, u"largeur"_s,
    u"hauteur"_s, u"portée"_s, u"enrobage"_s, u"fissuration"_s, u"durabilité"_s, u"exposition"_s,
    u"classe"_s, u"ouvrage"_s, u"bâtiment"_s, u"maçonnerie"_s, u"brique"_s, u"parpaing"_s,
    u"entrevous"_s, u"plâtre"_s, u"carrelage"_s, u"revêtement"_s, u"sol"_s, u"mur"_s, u"soutènement"_s,
    u"drainage"_s, u"assainissement"_s, u"plomberie"_s, u"électricité"_s, u"ventilation"_s,
    u"chauffage"_s, u"le"_s, u"la"_s, u"les"_s, u"des"_s, u"du"_s, u"de"_s, u"et"_s, u"en"_s,
    u"pour"_s, u"dans"_s, u"sur"_s, u"par"_s, u"est"_s, u"sont"_s, u"doit"_s, u"être"_s};

} // namespace

// Draws about one word in eight (bounded(8) == 0) as a made-up word of 4 to 10 random lowercase
// letters, and every other word uniformly from kVocabulary. The words are joined with spaces and
// end with a period. All randomness comes from random, so the same seed gives the same text.
QString paragraph(QRandomGenerator &random, int words)
{
    QStringList out;
    for (int i = 0; i < words; ++i) {
        if (random.bounded(8) == 0) {
            QString word;
            const int length = 4 + int(random.bounded(7));
            for (int c = 0; c < length; ++c)
                word.append(QChar(u'a' + int(random.bounded(26))));
            out.append(word);
        } else {
            out.append(kVocabulary.at(random.bounded(int(kVocabulary.size()))));
        }
    }
    return out.join(u' ') + u'.';
}

bool writePdf(const QString &path, int pages, QRandomGenerator &random, const QString &extra)
{
    QPdfWriter writer(path);
    // At 72 dpi one device unit is one point, so A4 with zero margins is about 595 by 842. The
    // text rectangle from 40 to 555 across and 40 to 800 down leaves about 40 points on each side.
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    painter.setFont(QFont(u"DejaVu Sans"_s, 9));
    for (int p = 0; p < pages; ++p) {
        if (p > 0)
            writer.newPage();
        painter.drawText(QRect(40, 40, 515, 760), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                         p == 0 && !extra.isEmpty() ? paragraph(random, 400) + u' ' + extra : paragraph(random, 420));
    }
    // Returns the result of end(), so a PDF that cannot be finished is reported as false.
    return painter.end();
}


} // namespace kelvane::bench
