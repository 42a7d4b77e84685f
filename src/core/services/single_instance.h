#pragma once

#include <QLockFile>
#include <QObject>
#include <QStringList>

#include <chrono>
#include <memory>

class QLocalServer;

namespace zuvelo {

// One running instance per data folder. The first step of every start: the process that holds
// the folder's lock is the running instance and listens for later starts at once; a later start
// hands its arguments (a zuvelo:// link, or nothing) to it and exits before it opens the store,
// restores the session or calls any service, so it can never refresh or end the running
// instance's session.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    // name: the local socket of the running instance; lockDirectory: the data folder it guards.
    SingleInstance(QString name, QString lockDirectory, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is now the running instance.
    bool claim();
    // After a failed claim: true when the lock could not be written at all (a full disk, a folder
    // that is not writable) rather than being held by a running instance, so no instance can be
    // running there and the folder cannot be used either.
    bool lockUnwritable() const;
    QString lockDirectory() const;
    // A later start: hands the arguments over, waiting a little for a running instance that is
    // still starting. True when it took them.
    bool forward(const QStringList& arguments,
                 std::chrono::milliseconds patience = std::chrono::seconds(10)) const;

    // The arguments later starts handed over and nobody has taken yet.
    QStringList takeReceived();
    bool hasReceived() const { return !m_received.isEmpty(); }

signals:
    // A later start handed its arguments over (perhaps none: it was only started again).
    void received();

private:
    QString m_name;
    QString m_directory;
    QLockFile m_lock;
    QLocalServer* m_server = nullptr;
    QStringList m_received;
};

}  // namespace zuvelo
