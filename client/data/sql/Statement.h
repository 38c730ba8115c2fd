#pragma once

#include "platform/remote/RemoteTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <tuple>
#include <type_traits>

// The registry of the client's statements (README.md beside this file). Every piece of SQL
// the client sends is built by a Statement defined in this folder; its definition names the
// provider it goes through and the arguments the compatibility suite runs it with.
namespace lm::client::sql {

// Fetched for its rows, or executed for its effect.
enum class Use { Fetch, Execute };

struct StatementInfo
{
    const char *name;                 // UTF-8, unique: how the suite names the statement
    const char *provider = "pTmp";    // the provider of the dataset that sends it
    Use use = Use::Fetch;
    remote::Module module = remote::Module::Datas;
};

// A statement as the suite sees it: where it goes and the texts of its samples.
class RegisteredStatement
{
public:
    RegisteredStatement(const RegisteredStatement &) = delete;
    RegisteredStatement &operator=(const RegisteredStatement &) = delete;

    QString name() const { return QString::fromUtf8(m_info.name); }
    QString provider() const { return QString::fromLatin1(m_info.provider); }
    Use use() const { return m_info.use; }
    remote::Module module() const { return m_info.module; }

    // The statement built from each of its sample arguments.
    virtual QStringList sampleTexts() const = 0;

    // Every statement linked into the program; complete where the library is linked whole
    // (the compatibility suite).
    static const QList<const RegisteredStatement *> &all();

protected:
    explicit RegisteredStatement(const StatementInfo &info);
    ~RegisteredStatement() = default;

private:
    StatementInfo m_info;
};

// A statement builder: callers call it like a function with its typed arguments and get the
// SQL text. A builder with arguments cannot be defined without its samples, so no statement
// escapes the suite.
//
//     const Statement<qint64> orderNumber{
//         {.name = "订单编号"},
//         [](qint64 id) { return QStringLiteral("select DJBH from CGDDZB where ID = ") + QString::number(id); },
//         {1, -1}};
template <typename... Args>
class Statement final : public RegisteredStatement
{
public:
    // Numbers go by value, everything else by const reference.
    template <typename T>
    using Param = std::conditional_t<std::is_scalar_v<T>, T, const T &>;
    using Builder = QString (*)(Param<Args>...);
    using Sample = std::tuple<Args...>;

    Statement(const StatementInfo &info, Builder build, std::initializer_list<Sample> samples)
        requires(sizeof...(Args) > 0)
        : RegisteredStatement(info), m_build(build), m_samples(samples)
    {
    }
    Statement(const StatementInfo &info, Builder build)
        requires(sizeof...(Args) == 0)
        : RegisteredStatement(info), m_build(build), m_samples{Sample()}
    {
    }

    QString operator()(Param<Args>... args) const { return m_build(args...); }

    QStringList sampleTexts() const override
    {
        QStringList texts;
        for (const Sample &sample : m_samples)
            texts.append(std::apply(m_build, sample));
        return texts;
    }

private:
    Builder m_build;
    QList<Sample> m_samples;
};

} // namespace lm::client::sql
