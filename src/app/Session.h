// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/DatabaseError.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace kelvane {

class TArbre;
class TSplashs;
class TdmR;
class Worker;
struct StartupOutcome;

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

    // The program's start, the window's thread left free throughout: shows
    // the terms dialog at once while a worker creates the data module on the
    // file being read and builds the catalogue trees; once the terms are
    // accepted and that is done, wires the module to the main window, calls
    // ready and shows the window. Refused terms end the event loop with 0; a
    // file that could not be read is told in a message box, and the loop
    // ends with 1. Throws DatabaseError, before any window shows, when the
    // file cannot be opened at all.
    void start(const QString &fileName = QStringLiteral("Referentiel.mdb"), std::function<void()> ready = {});
    // Whether start()'s worker has still to finish.
    bool isPreparing() const;

    // Shows the main window maximised (its show handler runs first: terms
    // dialog, first pages, catalogue trees), then queues the check that ends
    // the event loop at its first pass if the terms were refused.
    void showMainWindow();

private:
    // The global module pointer, the window and the criteria list wired to module.
    void attachModule(TdmR *module);
    void dataPrepared(const StartupOutcome &outcome);
    void termsAnswered();
    void showWhenReady();

    std::unique_ptr<TArbre> m_arbre;
    std::unique_ptr<TSplashs> m_splashs;
    std::unique_ptr<TdmR> m_dmR;
    std::optional<DatabaseError> m_openError; // from reading first
    std::unique_ptr<Worker> m_work;           // start()'s, last: stopped first
    std::function<void()> m_ready;
    bool m_dataReady = false;
    bool m_failed = false;
};

} // namespace kelvane
