#pragma once
// The files of a Chromium block-file cache folder, read by name (`index`,
// `data_1`, `f_00002a`): on disk beside the index, or in memory. Every
// read gives all the bytes asked for or none.

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

namespace torvane {

// `data_0` ... `data_255`: the block files.
bool IsCacheBlockFileName(const QString &name);
// `f_` and six or seven lower-case hex digits: a stream of its own.
bool IsCacheExternalFileName(const QString &name);
QString CacheBlockFileName(int number);
QString CacheExternalFileName(uint32_t number);

class BlockFileCacheFiles {
public:
    virtual ~BlockFileCacheFiles() = default;

    // The file's length; nothing when the folder has no such file.
    virtual std::optional<int64_t> size(const QString &name) = 0;
    // [offset, offset + length) of the file; nothing when it holds fewer.
    virtual std::optional<QByteArray> read(const QString &name, int64_t offset, int64_t length) = 0;
    // The external files the folder holds, by name, sorted.
    virtual QStringList externalFiles() = 0;
    // Where the file lies on disk; empty for one in memory.
    virtual QString pathOf(const QString &name) const = 0;
};

// The folder beside the index at `indexPath`, whatever the index's own
// name: "index" reads that file.
class CacheFolderFiles final : public BlockFileCacheFiles {
public:
    explicit CacheFolderFiles(const QString &indexPath);

    std::optional<int64_t> size(const QString &name) override;
    std::optional<QByteArray> read(const QString &name, int64_t offset, int64_t length) override;
    QStringList externalFiles() override;
    QString pathOf(const QString &name) const override;

private:
    QFile *opened(const QString &name);

    QString m_indexPath;
    QString m_folder;
    // The index and block files stay open; the external files are opened
    // for each read, there may be thousands.
    QHash<QString, std::shared_ptr<QFile>> m_open;
    std::shared_ptr<QFile> m_external;
    QString m_externalName;
};

// A cache's files held in memory: by name, the index as "index".
class CacheFilesInMemory final : public BlockFileCacheFiles {
public:
    explicit CacheFilesInMemory(QMap<QString, QByteArray> files) : m_files(std::move(files)) {}

    std::optional<int64_t> size(const QString &name) override;
    std::optional<QByteArray> read(const QString &name, int64_t offset, int64_t length) override;
    QStringList externalFiles() override;
    QString pathOf(const QString &) const override { return QString(); }

private:
    QMap<QString, QByteArray> m_files;
};

} // namespace torvane
