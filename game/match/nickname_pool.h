#pragma once

#include <array>
#include <string_view>

namespace gunrush {

// The 64 bot nicknames, in pool order. Each is shown exactly as written: "D.r.e.A.m.e.R " keeps
// its trailing space, and "Mr.Пер4ик" mixes Latin, Cyrillic and a digit.
inline constexpr std::array<std::string_view, 64> kNicknames = {
    "Anechka :3",   "VasyanPro",       "Simba23",         "Artem777",
    "Bomzh11",      "-TiReX-",         "LemoN",           "Kiska",
    "Lina34",       "Player #1323",    "Newbie",          "Poker65",
    "Illuminat",    "Semen_X",         "Ded_Lanem",       "Tvoy_zdes",
    "Olya <3",      "Povozka65",       "Serega-UA",       "Policeman41",
    "SovokPro",     "MaloY2005",       "Rasengan",        "Grib76",
    "MuTanT",       "johnny28",        "A_N_I_M_A_T",     "Rockback",
    "FasTIK",       "cTek/|o_O",       "Mr.Пер4ик",       "Sorvanec",
    "LoL",          "pErSSSiKK",       "runner_on_hill",  "Skrizy",
    "AkuToR",       "NOOB_V_NOSKAX",   "DiMaSTinG",       "JM_Listener",
    "WIGLE",        "MonAmourKa",      "D.r.e.A.m.e.R ",  "MeXaHuK",
    "HODA",         "D1amondL1on",     "Game Killer",     "Tunu4Hblu_TaHkucT",
    "Beautiful",    "Dominator",       "BupTyo3",         "SloWBanG",
    "GeneralWorld", "Super_Nitro",     "XyL{i}Gun",       "Bags_Banny",
    "LiTTLe_VicE",  "erwiechertwilbe", "unicorn",         "Pingator",
    "MACTEP_JEKA",  "DOTER_OT_BOGA",   "[Uzbek_tm]^Boss", "villanita",
};

}  // namespace gunrush
