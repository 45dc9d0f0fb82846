// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Session.h"

#include "app/MainWindow.h"
#include "app/ReferenceChoice.h"
#include "app/StartupWork.h"
#include "app/Termination.h"
#include "app/TermsDialog.h"
#include "app/Worker.h"
#include "data/DataModule.h"

#include <QCoreApplication>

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
    // The work on other threads uses the module: it ends first.
    m_work.reset();
    m_arbre->stopBackgroundWork();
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
    attachModule(module.get());
    try {
        module->create(fileName);
    } catch (...) {
        dmR = nullptr;
        throw;
    }
    m_dmR = std::move(module);
}

void Session::attachModule(TdmR *module)
{
    dmR = module;
    m_arbre->setDataModule(module);
    module->setSelectionChoix([] {
        if (Arbre)
            Arbre->selectionChoix();
    });
}

void Session::start(const QString &fileName, std::function<void()> ready)
{
    if (m_openError) {
        m_dmR.reset();
        throw *std::exchange(m_openError, std::nullopt);
    }
    if (!m_dmR) {
        auto module = std::make_unique<TdmR>();
        dmR = nullptr; // reachable once created
        module->openConnection(fileName);
        m_dmR = std::move(module);
    }
    m_ready = std::move(ready);
    m_work = std::make_unique<Worker>();
    auto outcome = std::make_shared<StartupOutcome>();
    QObject::connect(m_work.get(), &Worker::finished, m_work.get(), [this, outcome] { dataPrepared(*outcome); });
    QObject::connect(m_splashs.get(), &QDialog::finished, m_work.get(), [this] { termsAnswered(); });
    TdmR *module = m_dmR.get();
    m_work->start([module, fileName,
                   outcome](const std::atomic_bool &stop) { *outcome = prepareStartup(*module, fileName, stop); },
                  module);
    // It needs nothing from the file. Closed while the main window is not
    // shown yet, it is the last window: the run ends only if the terms were
    // refused (termsAnswered()).
    m_splashs->setAttribute(Qt::WA_QuitOnClose, false);
    m_splashs->show();
}

bool Session::isPreparing() const
{
    return m_work && m_work->isBusy();
}

void Session::dataPrepared(const StartupOutcome &outcome)
{
    if (!outcome.moduleError.isEmpty()) {
        // Nothing to show: the terms go, the reason is told, the program ends.
        m_failed = true;
        m_splashs->hide();
        showStartupError(outcome.moduleError);
        QCoreApplication::exit(1);
        return;
    }
    attachModule(m_dmR.get()); // the module now open
    m_arbre->showTrees(outcome.trees, outcome.treeError);
    m_dataReady = true;
    showWhenReady();
}

void Session::termsAnswered()
{
    if (terminationPending()) {
        QCoreApplication::exit(0);
        return;
    }
    showWhenReady();
}

void Session::showWhenReady()
{
    if (m_failed || !m_dataReady || !m_splashs->isAnswered() || m_arbre->isVisible())
        return;
    if (m_ready)
        m_ready();
    m_arbre->showMaximized();
}

void Session::showMainWindow()
{
    m_arbre->showMaximized();
    scheduleTerminationCheck();
}

} // namespace kelvane
