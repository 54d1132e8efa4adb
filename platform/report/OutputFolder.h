#pragma once
// A folder written whole or not at all, the way OutputFile writes a file: its files are made
// (through OutputFile) in a hidden folder beside the target, which takes the target's name
// in one step once complete. Until then, and whenever the run stops first, the target is as
// it was: absent, or an earlier folder left intact.
//
// Every step is taken from the target's parent folder, opened once, and never follows a
// symbolic link: a link (or a file) at the target's name or at a hidden folder's name is
// refused with a plat::Exception naming it, and a folder removed (an abandoned hidden folder,
// the earlier folder replaced, the unfinished one) goes with a link in it removed as a link.
// Nothing outside the parent is written or removed.
//
// Permissions: the folders made get 0777 less the process's umask, as any folder the user
// makes, and the group a setgid parent passes on.
#include "platform/app/Exceptions.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <sys/types.h>

namespace plat::report {

class OutputFolder {
public:
    explicit OutputFolder(const QString& target);
    // Uncommitted (or reverted), the hidden folder and all in it go; committed, the earlier
    // folder it replaced goes.
    ~OutputFolder();
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;

    // Makes the hidden folder (and the target's parent folders), after removing the hidden
    // folders of runs of the same target that were killed; raises plat::Exception.
    void createOrRaise();
    // Where the files go until the commit.
    const QString& path() const { return m_work; }
    const QString& target() const { return m_target; }
    // Puts the folder in the target's place in one step. Without replace, a target that
    // exists is left alone and this raises; with it, the earlier folder is swapped out and
    // kept aside until the object ends (revert() puts it back). Asks the commit guard of
    // OutputFile first. When it raises, the target is as it was.
    void commitOrRaise(bool replace);
    // Undoes a commit: the earlier folder back in place (or none), the new one gone.
    void revert();

    // What is at the target's name, when anything is, must be a folder: a link or a file there
    // raises plat::Exception naming it. Nothing is followed.
    static void refuseNonFolder(const QString& target);
    // A live run still holds the hidden folder asked for.
    struct Busy : Exception {
        using Exception::Exception;
    };
    // Puts in the target's place, in one step, the first hidden folder of the target's naming
    // (one a run left when it stopped before its commit) for which belongs says yes; what was
    // at the target goes to the hidden name, where the next run clears it. False when none
    // belongs. Raises Busy when that folder is held by a live run, plat::Exception when it
    // cannot be moved.
    static bool adoptHidden(const QString& target,
                            const std::function<bool(const QString& hidden)>& belongs);

private:
    [[noreturn]] void raise(const QString& reason) const;
    [[noreturn]] void raiseError(int error, const QString& path) const;
    QString shown(const QByteArray& name) const;
    void openParent();
    // Opens the parent when it exists (false when it does not); raises on any other error.
    bool openExistingParent();
    // The names in the parent of this target's hidden folders (a run's, made or left).
    QList<QByteArray> hiddenNames() const;
    // Raises, naming it, when name in the parent is there and is not a folder (a link).
    bool isFolderOrNone(const QByteArray& name, dev_t* dev = nullptr, ino_t* ino = nullptr) const;
    void removeAbandoned() const;
    void makeHidden();
    void lockHidden();
    bool atTarget(const QByteArray& name) const;
    void swapBack();
    int syncParent() const;

    QString m_target;
    QString m_work;
    QByteArray m_parentPath;
    QByteArray m_name;     // the target's name in its parent
    QByteArray m_workName; // the hidden folder's
    int m_parent = -1;     // the parent folder, open while the object lives
    int m_lock = -1;       // held while the run lives: its hidden folder is not abandoned
    dev_t m_dev = 0;       // the new folder, to tell it from what else may come to its names
    ino_t m_ino = 0;
    bool m_committed = false;
    bool m_swapped = false; // an earlier folder now sits at m_workName
};

} // namespace plat::report
