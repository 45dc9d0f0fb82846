// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Session.h"

#include "app/MainWindow.h"
#include "app/Termination.h"
#include "app/TermsDialog.h"
#include "data/DataModule.h"

#include <utility>

namespace kelvane {

Session::Session(Reading reading, const QString &fileName)
{
    if (reading == Reading::First) {
        m_dmR = std::make_unique<TdmR>();
        dmR = nullptr; // reachable once created, as without reading first
        try {
            m_dmR->openConnection(fileName);
        } catch (const DatabaseError &error) {
            m_openError = error;
        }
    }
    m_arbre = std::make_unique<TArbre>();
    Arbre = m_arbre.get();
    m_splashs = std::make_unique<TSplashs>();
    Splashs = m_splashs.get();
}

Session::~Session()
{
    m_dmR.reset();
    dmR = nullptr;
    m_splashs.reset();
    Splashs = nullptr;
    m_arbre.reset();
    Arbre = nullptr;
}

void Session::createDataModule(const QString &fileName)
{
    if (m_openError) {
        m_dmR.reset();
        throw *std::exchange(m_openError, std::nullopt);
    }
    // The module that is reading the file already, or a new one.
    std::unique_ptr<TdmR> module = m_dmR ? std::move(m_dmR) : std::make_unique<TdmR>();
    // Wired before create(): opening the searchable fields already prepares
    // the criteria input on the hidden main window.
    dmR = module.get();
    m_arbre->setDataModule(dmR);
    module->setSelectionChoix([] {
        if (Arbre)
            Arbre->selectionChoix();
    });
    try {
        module->create(fileName);
    } catch (...) {
        dmR = nullptr;
        throw;
    }
    m_dmR = std::move(module);
}

void Session::showMainWindow()
{
    m_arbre->showMaximized();
    scheduleTerminationCheck();
}

} // namespace kelvane
