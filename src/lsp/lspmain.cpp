#include "lsp/lspmain.h"

#include "lsp/lspserver.h"
#include "lsp/stdiotransport.h"

#include <QCoreApplication>
#include <csignal>

int lspMain(int argc, char* argv[])
{
#ifndef _WIN32
    // A client that has gone makes a write fail, and the server ends, with
    // its checks, rather than being killed by the signal.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    QCoreApplication app(argc, argv);
    StdioTransport transport;
    LspServer server([&transport](const QByteArray& bytes) {
        if (!transport.write(bytes))
            QCoreApplication::exit(1);
    });
    QObject::connect(&transport, &StdioTransport::received, &server,
                     [&server](const QByteArray& bytes) { server.receive(bytes); });
    QObject::connect(&transport, &StdioTransport::ended, &server, &LspServer::inputEnded);
    QObject::connect(&server, &LspServer::exitRequested, &app, [](int status) { QCoreApplication::exit(status); },
                     Qt::QueuedConnection);
    transport.start();
    return app.exec();
}
