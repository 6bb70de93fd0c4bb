// A file made new, by an exclusive create that follows no link, and written
// through the descriptor of that create: the bytes land in the file that
// was made, whatever someone else does to its name meanwhile. Where others
// can put names (a folder they may write), this is the only safe way to
// make a file: an open by name may go through a link they put there.
#pragma once

#include <QByteArrayView>
#include <QString>

// Ten random letters and digits, for a name no one has taken.
QString randomFileTag();

class NewFile {
public:
    enum class Made {
        Yes,
        Taken,    // the name is there already (a file, a folder, a link)
        Refused,  // anything else: no such folder, no permission, no room
    };
    // Mode bits of the file made, before the umask takes its part.
    static constexpr int OwnerOnly = 0600;
    static constexpr int AsUsual = 0666;

    NewFile() = default;
    // Closes it; the file stays.
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    Made create(const QString& path, int mode);
    // An open descriptor of the file at `path`, which this object closes.
    void adopt(int fd, const QString& path);
    // The file has another name now (it was linked or renamed).
    void rename(const QString& path) { m_path = path; }
    // All of `bytes`, or false.
    bool write(QByteArrayView bytes);
    // The bytes on the disk.
    bool sync();
    // The file's mode bits, exactly (no umask).
    bool setMode(int mode);
    void close();

    bool isOpen() const { return m_fd >= 0; }
    int handle() const { return m_fd; }
    const QString& path() const { return m_path; }
    // The system's error number of the last failure.
    int error() const { return m_error; }

private:
    int m_fd = -1;
    int m_error = 0;
    QString m_path;
};
