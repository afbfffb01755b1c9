/* The effect's identity, in one place for the C++ code and the resource script.
 *
 * The resource compiler runs only the C preprocessor, so the values are plain
 * #defines; C++ code uses the typed views further down. The property list keeps
 * its names as length-prefixed strings padded with zeros to a multiple of four
 * bytes, and the preprocessor cannot count: the length prefixes and zero fills
 * are therefore spelled out beside each name and checked against it below.
 */
#ifndef VELBRIN_HOST_IDENTITY_H
#define VELBRIN_HOST_IDENTITY_H

#define VELBRIN_EFFECT_NAME "RQ Velbrin"
#define VELBRIN_EFFECT_NAME_PREFIX "\012" /* 10 characters */
#define VELBRIN_EFFECT_NAME_FILL "\0"

#define VELBRIN_MATCH_NAME "RQ_Velbrin"
#define VELBRIN_MATCH_NAME_PREFIX "\012" /* 10 characters */
#define VELBRIN_MATCH_NAME_FILL "\0"

/* The maker's web domain: the effect's category, and part of the about text. */
#define VELBRIN_MAKER_DOMAIN "rqvisual.net"
#define VELBRIN_MAKER_DOMAIN_LENGTH 12
#define VELBRIN_MAKER_DOMAIN_PREFIX "\014" /* 12 characters */
#define VELBRIN_MAKER_DOMAIN_FILL "\0\0\0"

/* Entry point of the 64-bit Windows code, a zero-terminated string in the list. */
#define VELBRIN_ENTRY_POINT "EffectMain"
#define VELBRIN_ENTRY_POINT_TERMINATOR_AND_FILL "\0\0"

#define VELBRIN_SUPPORT_URL ""

/* Kind of plug-in: the code 'eFKT', an effect. */
#define VELBRIN_KIND_EFFECT 0x65464B54

/* Version of the host's effect interface the module is written against. */
#define VELBRIN_API_VERSION_MAJOR 13
#define VELBRIN_API_VERSION_MINOR 29

/* Version 1.0.0, stage 3 (release), build 1, packed in the host's layout:
 * build in bits 0-8, stage 9-10, bug-fix 11-14, sub-version 15-18, version 19 up. */
#define VELBRIN_VERSION_MAJOR 1
#define VELBRIN_VERSION_MINOR 0
#define VELBRIN_VERSION_BUGFIX 0
#define VELBRIN_VERSION_STAGE 3
#define VELBRIN_VERSION_BUILD 1
#define VELBRIN_MY_VERSION 0x00080601

/* Global flag words: deep colour aware (16-bit images), and in the second word
 * start-collapsed groups, smart render, float colour and threaded rendering. */
#define VELBRIN_OUT_FLAGS 0x02000000
#define VELBRIN_OUT_FLAGS2 0x08001408

#ifndef RC_INVOKED

#include <cstdint>
#include <string_view>

#include "host/HostApi.h"

namespace velbrin {

inline constexpr char kEffectName[] = VELBRIN_EFFECT_NAME;
inline constexpr char kMatchName[] = VELBRIN_MATCH_NAME;
inline constexpr char kMakerDomain[] = VELBRIN_MAKER_DOMAIN;
inline constexpr char kEntryPointName[] = VELBRIN_ENTRY_POINT;
inline constexpr char kSupportUrl[] = VELBRIN_SUPPORT_URL;

inline constexpr A_long kKindEffect = VELBRIN_KIND_EFFECT;
inline constexpr A_long kApiVersionMajor = VELBRIN_API_VERSION_MAJOR;
inline constexpr A_long kApiVersionMinor = VELBRIN_API_VERSION_MINOR;
// Reserved information the registration callback receives (the list says 0).
inline constexpr A_long kRegistrationReservedInfo = 8;

inline constexpr A_long kVersionMajor = VELBRIN_VERSION_MAJOR;
inline constexpr A_long kVersionMinor = VELBRIN_VERSION_MINOR;
inline constexpr A_long kVersionBugFix = VELBRIN_VERSION_BUGFIX;
inline constexpr A_u_long kMyVersion = VELBRIN_MY_VERSION;
inline constexpr PF_OutFlags kOutFlags = VELBRIN_OUT_FLAGS;
inline constexpr PF_OutFlags2 kOutFlags2 = VELBRIN_OUT_FLAGS2;

namespace identity_checks {

// A length-prefixed list string: the prefix byte counts the characters and the
// fill pads prefix + characters to a multiple of four.
constexpr bool IsPaddedLengthPrefixed(std::string_view text, std::string_view prefix, std::string_view fill)
{
    return prefix.size() == 1 && static_cast<unsigned char>(prefix[0]) == text.size() && fill.size() < 4 &&
           (1 + text.size() + fill.size()) % 4 == 0;
}

// sizeof - 1: the literals hold zero bytes, which a string_view from a pointer would cut off.
#define VELBRIN_VIEW(literal) std::string_view(literal, sizeof(literal) - 1)
static_assert(IsPaddedLengthPrefixed(VELBRIN_VIEW(VELBRIN_EFFECT_NAME), VELBRIN_VIEW(VELBRIN_EFFECT_NAME_PREFIX),
                                     VELBRIN_VIEW(VELBRIN_EFFECT_NAME_FILL)));
static_assert(IsPaddedLengthPrefixed(VELBRIN_VIEW(VELBRIN_MATCH_NAME), VELBRIN_VIEW(VELBRIN_MATCH_NAME_PREFIX),
                                     VELBRIN_VIEW(VELBRIN_MATCH_NAME_FILL)));
static_assert(IsPaddedLengthPrefixed(VELBRIN_VIEW(VELBRIN_MAKER_DOMAIN), VELBRIN_VIEW(VELBRIN_MAKER_DOMAIN_PREFIX),
                                     VELBRIN_VIEW(VELBRIN_MAKER_DOMAIN_FILL)));
static_assert(VELBRIN_VIEW(VELBRIN_MAKER_DOMAIN).size() == VELBRIN_MAKER_DOMAIN_LENGTH);
// Terminated list string: characters, one zero, zeros up to a multiple of four.
static_assert(VELBRIN_VIEW(VELBRIN_ENTRY_POINT_TERMINATOR_AND_FILL).size() >= 1 &&
              VELBRIN_VIEW(VELBRIN_ENTRY_POINT_TERMINATOR_AND_FILL).size() <= 4 &&
              (VELBRIN_VIEW(VELBRIN_ENTRY_POINT).size() + VELBRIN_VIEW(VELBRIN_ENTRY_POINT_TERMINATOR_AND_FILL).size()) %
                      4 ==
                  0);
#undef VELBRIN_VIEW

// The about text's title "RQ Velbrin v1.0.0 - <domain>\r<description>" must fit
// the 255 characters of return_msg; the domain is its only free part.
static_assert(sizeof("RQ Velbrin v1.0.0 - ") - 1 + sizeof(kMakerDomain) - 1 + 1 +
                  sizeof("Red, green and blue moved, scaled and turned apart.") - 1 <=
              sizeof(PF_OutData::return_msg) - 1);

static_assert(kMyVersion == ((static_cast<A_u_long>(VELBRIN_VERSION_MAJOR) << 19) |
                             (static_cast<A_u_long>(VELBRIN_VERSION_MINOR) << 15) |
                             (static_cast<A_u_long>(VELBRIN_VERSION_BUGFIX) << 11) |
                             (static_cast<A_u_long>(VELBRIN_VERSION_STAGE) << 9) | VELBRIN_VERSION_BUILD));
static_assert(kOutFlags == PF_OutFlag_DEEP_COLOR_AWARE);
static_assert(kOutFlags2 == (PF_OutFlag2_PARAM_GROUP_START_COLLAPSED_FLAG | PF_OutFlag2_SUPPORTS_SMART_RENDER |
                             PF_OutFlag2_FLOAT_COLOR_AWARE | PF_OutFlag2_SUPPORTS_THREADED_RENDERING));
static_assert(kKindEffect == (('e' << 24) | ('F' << 16) | ('K' << 8) | 'T'));

}  // namespace identity_checks
}  // namespace velbrin

#endif /* RC_INVOKED */
#endif /* VELBRIN_HOST_IDENTITY_H */
