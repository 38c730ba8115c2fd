#pragma once

#include <QByteArrayView>

struct UCollator;

namespace lm {

// Orders text as Chinese users expect: digits and Latin letters first, then Chinese
// characters by pinyin. Letter case is ignored (ASCII case only decides equality, so the
// order doubles as NOCASE for mixed text). One instance per connection: not thread-safe.
class PinyinCollator
{
public:
    PinyinCollator();
    ~PinyinCollator();
    PinyinCollator(const PinyinCollator &) = delete;
    PinyinCollator &operator=(const PinyinCollator &) = delete;

    // UTF-8 text; negative, zero or positive like strcmp.
    int compare(QByteArrayView a, QByteArrayView b) const;

private:
    UCollator *m_collator = nullptr;
};

} // namespace lm
