// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/DatabaseError.h"

#include <QString>

#include <memory>
#include <optional>

namespace kelvane {

class TArbre;
class TSplashs;
class TdmR;

// The three long-lived objects of a run, created in the program's order
// (main window, terms dialog, data module) and reachable through Arbre,
// Splashs and dmR while the session lives; destroyed in reverse order.
class Session {
public:
    // When the database file is read: before the windows are made (the
    // program: the reader runs while they are), or by createDataModule().
    enum class Reading { First, WithDataModule };

    // Creates the main window and the terms dialog, both hidden; reading
    // first, fileName is the database file read.
    explicit Session(Reading reading = Reading::WithDataModule,
                     const QString &fileName = QStringLiteral("Referentiel.mdb"));
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // Creates the data module on the database file (working directory) with
    // the main window's criteria input wired in (the window builds its trees
    // from it); throws DatabaseError (also for a file that could not be
    // opened first).
    void createDataModule(const QString &fileName = QStringLiteral("Referentiel.mdb"));

    // Shows the main window maximised (its show handler runs first: terms
    // dialog, first pages, catalogue trees), then queues the check that ends
    // the event loop at its first pass if the terms were refused.
    void showMainWindow();

private:
    std::unique_ptr<TArbre> m_arbre;
    std::unique_ptr<TSplashs> m_splashs;
    std::unique_ptr<TdmR> m_dmR;
    std::optional<DatabaseError> m_openError; // from reading first
};

} // namespace kelvane
