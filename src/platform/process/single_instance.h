#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

// One program per data folder. The first start takes a lock file in the
// folder and listens on a local socket named after the folder's path; a later
// start on the same folder finds the lock held, asks the holder over that
// socket to bring its window forward, and ends. A lock left behind by a
// program that was killed names a process that no longer runs, so the next
// start takes it over.
class SingleInstance : public QObject {
    Q_OBJECT

  public:
    enum class Outcome {
        // This program holds the folder (or the folder takes no lock at all,
        // and what opens it next says why).
        first,
        // Another program holds the folder and has been asked to come forward.
        forwarded,
        // Another program holds the folder and did not answer.
        unreachable,
    };

    explicit SingleInstance(QString dataFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the folder or hands the start over to its holder. `waitMs` bounds
    // how long a later start waits for the holder to answer.
    Outcome start(int waitMs = 3000);

    // The lock file and the socket name of a data folder.
    static QString lockPath(const QString& dataFolder);
    static QString serverName(const QString& dataFolder);

  signals:
    // A later start on this folder asked for the window.
    void raiseRequested();

  private:
    void _listen();
    bool _askHolder(int waitMs) const;
    // Whether the lock names a process of this machine that has ended.
    bool _holderIsGone() const;

    QString _folder;
    std::unique_ptr<QLockFile> _lock;
    QLocalServer* _server = nullptr;
};
