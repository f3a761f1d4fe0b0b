// The names, versions and dates by which the system introduces itself.
#pragma once

inline constexpr char kSystemTitle[] = "Kelmora OS v0.8 Beta";
inline constexpr char kSystemAuthor[] = "Tavik";
inline constexpr char kSystemBuildDate[] = "3 May, 2026";

inline constexpr char kScriptLanguageName[] = "EskarnScript";
inline constexpr char kScriptLanguageVersion[] = "0.4";
inline constexpr char kScriptLanguageRelease[] = "Beta";
