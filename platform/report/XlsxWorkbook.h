#pragma once
// The spreadsheet writer's dealings with libxlsxwriter: numbers in the C locale, the
// library's own error lines kept off the terminal, the package built in a temporary file on
// disk, a workbook closed however the writing ends, and the library's errors as the user's
// messages.
#include "platform/app/Exceptions.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>

namespace plat::report::xlsx {

// libxlsxwriter writes numbers with printf, which follows the process's locale: under a
// Brazilian locale 1234.5 would reach the file as "1234,5", which no reader takes for a
// number. The thread reads the C locale while the workbook is written.
class CNumbers {
public:
    CNumbers() : m_c(newlocale(LC_ALL_MASK, "C", locale_t(nullptr))) {
        if (!m_c)
            throw Exception(QStringLiteral("Não foi possível preparar a gravação da planilha."));
        m_previous = uselocale(m_c);
    }
    ~CNumbers() {
        uselocale(m_previous);
        freelocale(m_c);
    }
    CNumbers(const CNumbers&) = delete;
    CNumbers& operator=(const CNumbers&) = delete;

private:
    locale_t m_c;
    locale_t m_previous;
};

// The library prints its own English lines on standard error when it cannot create or
// close a file; the user gets the writer's message instead, so they go nowhere.
class QuietErrors {
public:
    QuietErrors() : m_saved(::dup(STDERR_FILENO)) {
        std::fflush(stderr);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (m_saved >= 0 && null >= 0)
            ::dup2(null, STDERR_FILENO);
        if (null >= 0)
            ::close(null);
    }
    ~QuietErrors() {
        std::fflush(stderr);
        if (m_saved >= 0) {
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
        }
    }
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;

private:
    int m_saved;
};

// Closes the workbook (and frees it and its temporary files) however the writing ends; only
// the close after the last row is checked, and only its file is kept.
class Workbook {
public:
    Workbook(const QString& fileName, const QString& tempDir)
        : m_name(QFile::encodeName(fileName)), m_tempDir(QFile::encodeName(tempDir)) {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        // Rows wait in temporary files beside the target, not in /tmp, which may be memory.
        options.tmpdir = m_tempDir.data();
        const QuietErrors quiet;
        m_book = workbook_new_opt(m_name.constData(), &options);
        if (!m_book)
            throw Exception(QStringLiteral("Não foi possível criar a planilha %1.").arg(fileName));
    }
    ~Workbook() {
        if (m_book) {
            const QuietErrors quiet;
            workbook_close(m_book);
        }
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    lxw_workbook* get() const { return m_book; }
    lxw_error close() {
        lxw_workbook* book = m_book;
        m_book = nullptr;
        const QuietErrors quiet;
        return workbook_close(book);
    }

private:
    QByteArray m_name;
    QByteArray m_tempDir;
    lxw_workbook* m_book = nullptr;
};

// Raises the library's error as a Portuguese message naming the file; nothing on success.
void check(lxw_error error, const QString& fileName);

} // namespace plat::report::xlsx
