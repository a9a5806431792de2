/*
 * Turns a locale name as Unix or Qt writes it into the text form of a Windows language identifier.
 * The name is first reduced to a language and a territory in fixed letter case. That pair is
 * looked up in the table of full identifiers, and only when it is missing does the language alone
 * go to the second table, whose number still has to be combined with a sub-language. Both tables
 * are compile-time constants and nothing is cached, so the functions share no changing state and
 * can be called in any order.
 */
#include "i18n/WindowsLanguageId.h"

#include <QLocale>

#include <array>
#include <string_view>

namespace torvane {

namespace {

// Row type of both tables, with a different meaning in each. In kLocaleIds `id` is a finished
// identifier; in kPrimaryLanguages `locale` is a bare language and `id` only its primary number,
// which must be joined with a sub-language before it is formatted.
struct LocaleId {
    std::string_view locale;
    unsigned id;
};

// The locales most used on desktops, with the identifiers Windows gives them.
constexpr std::array kLocaleIds = {
    LocaleId{"af_ZA", 0x0436}, LocaleId{"ar_AE", 0x3801}, LocaleId{"ar_EG", 0x0c01},
    LocaleId{"ar_SA", 0x0401}, LocaleId{"be_BY", 0x0423}, LocaleId{"bg_BG", 0x0402},
    LocaleId{"bn_BD", 0x0845}, LocaleId{"bn_IN", 0x0445}, LocaleId{"ca_ES", 0x0403},
    LocaleId{"cs_CZ", 0x0405}, LocaleId{"da_DK", 0x0406}, LocaleId{"de_AT", 0x0c07},
    LocaleId{"de_CH", 0x0807}, LocaleId{"de_DE", 0x0407}, LocaleId{"de_LI", 0x1407},
    LocaleId{"de_LU", 0x1007}, LocaleId{"el_GR", 0x0408}, LocaleId{"en_AU", 0x0c09},
    LocaleId{"en_CA", 0x1009}, LocaleId{"en_GB", 0x0809}, LocaleId{"en_IE", 0x1809},
    LocaleId{"en_IN", 0x4009}, LocaleId{"en_NZ", 0x1409}, LocaleId{"en_PH", 0x3409},
    LocaleId{"en_SG", 0x4809}, LocaleId{"en_US", 0x0409}, LocaleId{"en_ZA", 0x1c09},
    LocaleId{"es_AR", 0x2c0a}, LocaleId{"es_CL", 0x340a}, LocaleId{"es_CO", 0x240a},
    LocaleId{"es_ES", 0x0c0a}, LocaleId{"es_MX", 0x080a}, LocaleId{"es_PE", 0x280a},
    LocaleId{"es_US", 0x540a}, LocaleId{"es_VE", 0x200a}, LocaleId{"et_EE", 0x0425},
    LocaleId{"eu_ES", 0x042d}, LocaleId{"fa_IR", 0x0429}, LocaleId{"fi_FI", 0x040b},
    LocaleId{"fil_PH", 0x0464}, LocaleId{"fr_BE", 0x080c}, LocaleId{"fr_CA", 0x0c0c},
    LocaleId{"fr_CH", 0x100c}, LocaleId{"fr_FR", 0x040c}, LocaleId{"fr_LU", 0x140c},
    LocaleId{"gl_ES", 0x0456}, LocaleId{"he_IL", 0x040d}, LocaleId{"hi_IN", 0x0439},
    LocaleId{"hr_HR", 0x041a}, LocaleId{"hu_HU", 0x040e}, LocaleId{"id_ID", 0x0421},
    LocaleId{"is_IS", 0x040f}, LocaleId{"it_CH", 0x0810}, LocaleId{"it_IT", 0x0410},
    LocaleId{"ja_JP", 0x0411}, LocaleId{"ko_KR", 0x0412}, LocaleId{"lt_LT", 0x0427},
    LocaleId{"lv_LV", 0x0426}, LocaleId{"ms_MY", 0x043e}, LocaleId{"nb_NO", 0x0414},
    LocaleId{"nl_BE", 0x0813}, LocaleId{"nl_NL", 0x0413}, LocaleId{"nn_NO", 0x0814},
    LocaleId{"pl_PL", 0x0415}, LocaleId{"pt_BR", 0x0416}, LocaleId{"pt_PT", 0x0816},
    LocaleId{"ro_RO", 0x0418}, LocaleId{"ru_RU", 0x0419}, LocaleId{"sk_SK", 0x041b},
    LocaleId{"sl_SI", 0x0424}, LocaleId{"sr_RS", 0x281a}, LocaleId{"sv_FI", 0x081d},
    LocaleId{"sv_SE", 0x041d}, LocaleId{"sw_KE", 0x0441}, LocaleId{"ta_IN", 0x0449},
    LocaleId{"te_IN", 0x044a}, LocaleId{"th_TH", 0x041e}, LocaleId{"tr_TR", 0x041f},
    LocaleId{"uk_UA", 0x0422}, LocaleId{"ur_PK", 0x0420}, LocaleId{"vi_VN", 0x042a},
    LocaleId{"zh_CN", 0x0804}, LocaleId{"zh_HK", 0x0c04}, LocaleId{"zh_MO", 0x1404},
    LocaleId{"zh_SG", 0x1004}, LocaleId{"zh_TW", 0x0404},
};

// Windows primary language numbers (LANG_*), for the locales not listed above.
constexpr std::array kPrimaryLanguages = {
    LocaleId{"af", 0x36}, LocaleId{"am", 0x5e}, LocaleId{"ar", 0x01}, LocaleId{"as", 0x4d},
    LocaleId{"az", 0x2c}, LocaleId{"be", 0x23}, LocaleId{"bg", 0x02}, LocaleId{"bn", 0x45},
    LocaleId{"br", 0x7e}, LocaleId{"bs", 0x1a}, LocaleId{"ca", 0x03}, LocaleId{"co", 0x83},
    LocaleId{"cs", 0x05}, LocaleId{"cy", 0x52}, LocaleId{"da", 0x06}, LocaleId{"de", 0x07},
    LocaleId{"el", 0x08}, LocaleId{"en", 0x09}, LocaleId{"es", 0x0a}, LocaleId{"et", 0x25},
    LocaleId{"eu", 0x2d}, LocaleId{"fa", 0x29}, LocaleId{"fi", 0x0b}, LocaleId{"fil", 0x64},
    LocaleId{"fo", 0x38}, LocaleId{"fr", 0x0c}, LocaleId{"fy", 0x62}, LocaleId{"ga", 0x3c},
    LocaleId{"gd", 0x91}, LocaleId{"gl", 0x56}, LocaleId{"gu", 0x47}, LocaleId{"ha", 0x68},
    LocaleId{"he", 0x0d}, LocaleId{"hi", 0x39}, LocaleId{"hr", 0x1a}, LocaleId{"hu", 0x0e},
    LocaleId{"hy", 0x2b}, LocaleId{"id", 0x21}, LocaleId{"ig", 0x70}, LocaleId{"is", 0x0f},
    LocaleId{"it", 0x10}, LocaleId{"ja", 0x11}, LocaleId{"ka", 0x37}, LocaleId{"kk", 0x3f},
    LocaleId{"km", 0x53}, LocaleId{"kn", 0x4b}, LocaleId{"ko", 0x12}, LocaleId{"ky", 0x40},
    LocaleId{"lb", 0x6e}, LocaleId{"lo", 0x54}, LocaleId{"lt", 0x27}, LocaleId{"lv", 0x26},
    LocaleId{"mi", 0x81}, LocaleId{"mk", 0x2f}, LocaleId{"ml", 0x4c}, LocaleId{"mn", 0x50},
    LocaleId{"mr", 0x4e}, LocaleId{"ms", 0x3e}, LocaleId{"mt", 0x3a}, LocaleId{"nb", 0x14},
    LocaleId{"ne", 0x61}, LocaleId{"nl", 0x13}, LocaleId{"nn", 0x14}, LocaleId{"no", 0x14},
    LocaleId{"or", 0x48}, LocaleId{"pa", 0x46}, LocaleId{"pl", 0x15}, LocaleId{"ps", 0x63},
    LocaleId{"pt", 0x16}, LocaleId{"qu", 0x6b}, LocaleId{"rm", 0x17}, LocaleId{"ro", 0x18},
    LocaleId{"ru", 0x19}, LocaleId{"rw", 0x87}, LocaleId{"sa", 0x4f}, LocaleId{"se", 0x3b},
    LocaleId{"si", 0x5b}, LocaleId{"sk", 0x1b}, LocaleId{"sl", 0x24}, LocaleId{"sq", 0x1c},
    LocaleId{"sr", 0x1a}, LocaleId{"sv", 0x1d}, LocaleId{"sw", 0x41}, LocaleId{"ta", 0x49},
    LocaleId{"te", 0x4a}, LocaleId{"tg", 0x28}, LocaleId{"th", 0x1e}, LocaleId{"tk", 0x42},
    LocaleId{"tn", 0x32}, LocaleId{"tr", 0x1f}, LocaleId{"tt", 0x44}, LocaleId{"ug", 0x80},
    LocaleId{"uk", 0x22}, LocaleId{"ur", 0x20}, LocaleId{"uz", 0x43}, LocaleId{"vi", 0x2a},
    LocaleId{"wo", 0x88}, LocaleId{"xh", 0x34}, LocaleId{"yo", 0x6a}, LocaleId{"zh", 0x04},
    LocaleId{"zu", 0x35},
};

// The sub-language sits above the ten bits of the primary language, so this value shifted by 10 is
// 0x0400; with "sv" (0x1d) the identifier becomes 0x041d.
constexpr unsigned kSubLanguageDefault = 0x01;

// A template because the two tables differ in length and so in type. The scan is linear and the
// comparison exact, so callers must bring the key into the tables' letter case first. The result
// points into the table, not into `key`, and stays valid after a temporary key is gone.
template <typename Table>
const LocaleId *Find(const Table &table, const QByteArray &key)
{
    const std::string_view wanted(key.constData(), std::size_t(key.size()));
    for (const LocaleId &entry : table) {
        if (entry.locale == wanted)
            return &entry;
    }
    return nullptr;
}

// The width of 4 pads with zeros but never cuts: 0x407 becomes "0407". Every identifier built here
// fits in four digits.
QString FourHexDigits(unsigned id)
{
    return QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0'));
}

} // namespace

QString WindowsLanguageCode(const QString &localeName)
{
    // "de_CH.UTF-8@euro" -> "de_CH"; "pt-BR" -> "pt_BR".
    QString name = localeName.section(u'.', 0, 0).section(u'@', 0, 0);
    // Has to come before the name is split below, which knows only the underscore as separator.
    name.replace(u'-', u'_');
    // Tested after the suffixes are cut, so "C.UTF-8" counts as "C" and ".UTF-8" as empty. The
    // comparison is case-sensitive.
    if (name.isEmpty() || name == u"C" || name == u"POSIX")
        return FourHexDigits(0x0409);
    const QString language = name.section(u'_', 0, 0).toLower();
    // Takes the last part, which skips a script in the middle: "zh_Hant_TW" gives "TW" and so
    // 0404. A name without a territory yields the language again: "pt" is looked up as "pt_PT" and
    // gives 0816, while "sv" becomes "sv_SV", is not found and falls through to the language
    // table.
    const QString territory = name.section(u'_', -1).toUpper();
    // The full pair must be tried first, since the fallback knows only the default sub-language:
    // "de_CH" gives 0807 here but would give 0407 below.
    if (const LocaleId *exact = Find(kLocaleIds, (language + u'_' + territory).toLatin1()))
        return FourHexDigits(exact->id);
    if (const LocaleId *primary = Find(kPrimaryLanguages, language.toLatin1()))
        return FourHexDigits(kSubLanguageDefault << 10 | primary->id);
    // An unknown language, unlike an empty name, does not fall back to US English; callers must
    // expect an empty string.
    return {};
}

// Asks Qt for the system locale on each call and keeps nothing.
QString UserLanguageCode()
{
    return WindowsLanguageCode(QLocale::system().name());
}

} // namespace torvane
