#include "ScreenReaderDesktop.h"

#include "TestFiles.h"

ScreenReaderDesktop::~ScreenReaderDesktop()
{
    stopProgram();
}

bool ScreenReaderDesktop::start()
{
    const QStringList missing = XvfbDisplay::missingTools(false);
    if (!missing.isEmpty()) {
        m_error = missing.join(u' ').toUtf8() + ": scripts/install-deps installs them";
        return false;
    }
    if (!m_x.start()) {
        m_error = m_x.error();
        return false;
    }
    if (!m_session.start()) {
        m_error = m_session.error();
        return false;
    }
    if (!m_atspi.start(m_session.address(), m_x.display())) {
        m_error = m_atspi.error();
        return false;
    }
    m_reader = std::make_unique<AtspiReader>(m_atspi.address());
    if (!m_reader->isConnected()) {
        m_error = "the reader could not join the accessibility bus";
        return false;
    }
    return true;
}

bool ScreenReaderDesktop::runProgram(const QString& settings)
{
    m_peer = TcpPeer::listen();
    const QString file = m_dir.filePath(QStringLiteral("peer.QuillmarSettings"));
    TestFiles::writeBytes(file, QStringLiteral("Port = TCP:127.0.0.1:%1\n").arg(m_peer->port()).toUtf8() + settings.toUtf8());
    m_program = std::make_unique<QuillmarProcess>();
    m_program->runOnDesktop(m_x.display(), m_session.address());
    // Its start over the accessibility bus takes long on a busy machine: waited for while it works.
    if (!m_program->start({file}) || !m_program->waitWhileWorking([&] { return m_peer->isConnected(); }, 30000)) {
        m_error = "the program did not connect to its peer: " + m_program->output();
        return false;
    }
    return true;
}

void ScreenReaderDesktop::stopProgram()
{
    if (m_program) {
        m_program->process().terminate();
        m_program->waitForExit();
    }
    m_program.reset();
    m_peer.reset();
}
