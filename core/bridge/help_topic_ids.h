// The help topics that dialogs, lists, prompts and commands push while they wait for a key: one
// name per page of the help file, so a number stands in one place and the help data can be checked
// against it. Topic 0 is the contents; pushing 0 pushes nothing.
#pragma once

namespace qel::help_topic {

// The help viewer's own pages.
inline constexpr int kContents = 0;
inline constexpr int kEditScreenContents = 1224;

// Menus and lists.
inline constexpr int kFirstMenuItem = 68; // the item numbered n across all menus shows topic 68 + 2n
inline constexpr int kCommandList = 806;
inline constexpr int kKeyboardGroups = 534;
inline constexpr int kTabEnds = 548;
inline constexpr int kEditKeys = 466;
inline constexpr int kPrinterDrivers = 653;
inline constexpr int kDeviceDrivers = 810;
inline constexpr int kSpellErrors = 742;
inline constexpr int kHanjaCandidates = 771;
inline constexpr int kHanjaWordHangul = 778;
inline constexpr int kHanjaWordHanja = 779;
inline constexpr int kHanjaRadicals = 836;
inline constexpr int kHanjaStrokes = 837;
inline constexpr int kHanjaRunTooLong = 1191;
inline constexpr int kHanjaWordLength = 1199;
inline constexpr int kHanjaWordHanjaLength = 1200;
inline constexpr int kHanjaCharInsert = 1212; // the character dictionary with its insertion keys
inline constexpr int kHanjaCharView = 1214;
inline constexpr int kHanjaCharNoHanja = 1229;
inline constexpr int kCodeTable = 550; // codes drawn as glyphs, the highlighted code on the help line
inline constexpr int kCodeSets = 552;

// Line editing inside dialogs.
inline constexpr int kTabLeavesField = 557;      // Tab and Shift+Tab leave the field
inline constexpr int kTabAltHLeavesField = 1150; // Tab and Alt+H leave the field

// Message boxes and forms.
inline constexpr int kYesNo = 704;
inline constexpr int kOutOfRange = 1079;
inline constexpr int kAbout = 1013;

// Editing.
inline constexpr int kPaste = 0; // the paste-kind choice has no page of its own
inline constexpr int kReplaceStyle = 415;
inline constexpr int kSaveBlock = 481;
inline constexpr int kUndelete = 475;
inline constexpr int kFirstSubText = 314; // sub-text kind k shows topic 314 + 5k
inline constexpr int kSubTextStep = 5;
inline constexpr int kGlossaryList = 562;
inline constexpr int kCaseConversion = 178;
inline constexpr int kShapeCopy = 818;
inline constexpr int kTabSeriesStart = 838;
inline constexpr int kTabSeriesInterval = 839;
inline constexpr int kTabEditor = 840;

// Search and replace.
inline constexpr int kReplaceAsk = 417;
inline constexpr int kFindStyle = 421;
inline constexpr int kFindString = 423;
inline constexpr int kReplaceString = 428;
inline constexpr int kSearchOptions = 430;
inline constexpr int kGotoLine = 437;
inline constexpr int kGotoPage = 439;
inline constexpr int kCodeToFind = 925;

// Styles.
inline constexpr int kStyleDefinition = 821;
inline constexpr int kStyleCopyFrom = 823;
inline constexpr int kStyleName = 824;
inline constexpr int kStyleList = 825; // its list moves and deletes styles
inline constexpr int kStyleLoad = 829;

// Line drawing.
inline constexpr int kLineDrawChar = 500;
inline constexpr int kLineDrawMode = 502;

// Outline numbering.
inline constexpr int kOutlineShape = 506;
inline constexpr int kOutlineStart = 510;
inline constexpr int kOutlineUserFormat = 511;
inline constexpr int kOutlineFormatList = 512;

// Paragraph shape, borders and the distances dialog.
inline constexpr int kParaShapeDialog = 569;
inline constexpr int kParaAlignment = 572;
inline constexpr int kLeftMarginField = 574;
inline constexpr int kRightMarginField = 576;
inline constexpr int kIndentField = 578;
inline constexpr int kLineSpacingField = 580;
inline constexpr int kSpaceAboveField = 583;
inline constexpr int kSpaceBelowField = 584;
inline constexpr int kWordSpacingField = 585;
inline constexpr int kParaBorder = 530;
inline constexpr int kShadeRatio = 532;
inline constexpr int kBorderLineKind = 446;
inline constexpr int kPageBorder = 533;
inline constexpr int kMarginsDialog = 852;

// Macros and the toolbox.
inline constexpr int kMacroSlotList = 565;
inline constexpr int kMacroName = 567;
inline constexpr int kMacroRepeat = 705;
inline constexpr int kMacroFull = 1203;
inline constexpr int kMacroEditor = 989;
inline constexpr int kMacroFileSave = 1216;
inline constexpr int kMacroFileLoad = 1217;
inline constexpr int kToolboxEditor = 1113;
inline constexpr int kToolboxList = 1116;
inline constexpr int kToolboxSave = 1196;
inline constexpr int kToolboxLoad = 1197;

// Files and documents.
inline constexpr int kHangulCodeSet = 371;
inline constexpr int kToHangulMenu = 776;
inline constexpr int kPassword = 639;
inline constexpr int kPasswordTooShort = 1169;
inline constexpr int kDocSummary = 799;
inline constexpr int kLaterVersion = 1204;
inline constexpr int kDocFileDialog = 788;
inline constexpr int kManualDir = 788;
inline constexpr int kFileDialog = 920;
inline constexpr int kFileSort = 920;
inline constexpr int kFileRename = 835;
inline constexpr int kTreeOnlyA = 996;
inline constexpr int kTreeOnlyB = 882;
inline constexpr int kFileManager = 971;
inline constexpr int kFileManagerList = 385;
inline constexpr int kFileManagerName = 386;
inline constexpr int kSaveFormat = 791;
inline constexpr int kSaveAs = 795;
inline constexpr int kTextFileName = 797;
inline constexpr int kTwoByteFileName = 798;
inline constexpr int kStyleSave = 830;
inline constexpr int kSecondCopy = 1003;
inline constexpr int kInsertFile = 1171;
inline constexpr int kQuickJump = 1097; // its list keeps the first entry in place
inline constexpr int kQuickJumpName = 1099;
inline constexpr int kQuickJumpPath = 1100; // the path field: no quick jump from inside it
inline constexpr int kQuickJumpExtension = 1101;

// Printing and picture output.
inline constexpr int kChainPrintFile = 685;
inline constexpr int kPictureFileName = 807;
inline constexpr int kPictureResolution = 1002;
inline constexpr int kPrinterPaper = 657;
inline constexpr int kPrinterSetup = 659;
inline constexpr int kDocPaper = 665;
inline constexpr int kPageMargins = 667;
inline constexpr int kDefaultMargins = 669; // a margin of new documents, in the settings
inline constexpr int kUserPaperSize = 672;
inline constexpr int kPageSetup = 673;
inline constexpr int kOutputPort = 1006;
inline constexpr int kPrintOddEven = 675;
inline constexpr int kPrintOptions = 676;
inline constexpr int kPrintPause = 680;
inline constexpr int kPrintScale = 681;
inline constexpr int kNextFile = 683;
inline constexpr int kPrintMany = 686;
inline constexpr int kNextFileName = 689;
inline constexpr int kStartNumbers = 691;
inline constexpr int kStartPage = 692;
inline constexpr int kStartNote = 693;
inline constexpr int kPrintRange = 694;
inline constexpr int kPrintPartRange = 696;
inline constexpr int kPrintDialog = 697;
inline constexpr int kPrintCopies = 699;

// Character shapes.
inline constexpr int kColourList = 586;
inline constexpr int kCharShapeDlg = 587;
inline constexpr int kRepFontList = 591;
inline constexpr int kScriptShapeDlg = 593;
inline constexpr int kOtherGroups = 594;
inline constexpr int kFirstGroupFontList = 595; // groups 0-3 show 595-598, groups 4-6 show 599
inline constexpr int kOtherGroupFontList = 599;
inline constexpr int kCharSize = 600;
inline constexpr int kWidthRatio = 602;
inline constexpr int kLetterSpacing = 604;
inline constexpr int kCharShadeRatio = 605;

// Settings of control codes at the cursor.
inline constexpr int kNewNumber = 606;
inline constexpr int kHideItems = 607;
inline constexpr int kPageNumPos = 608;
inline constexpr int kPageNumStyle = 612;
inline constexpr int kDateFormatList = 613;
inline constexpr int kFileNameCode = 614;
inline constexpr int kUserDateFormat = 616;
inline constexpr int kIndexFirstWord = 621;
inline constexpr int kIndexSecondWord = 624;
inline constexpr int kMergeFieldName = 627;
inline constexpr int kOverlapChars = 628;

// Documents generated from marks.
inline constexpr int kGenFileName = 485;
inline constexpr int kContentsDestination = 1102;
inline constexpr int kIndexDestination = 1104;

// The options menu's dialogs and the program information.
inline constexpr int kZoomPercent = 646;
inline constexpr int kAutoSaveIdle = 648;
inline constexpr int kScreenColours = 987;
inline constexpr int kAutoSaveEvery = 1000;
inline constexpr int kRulerUnit = 1005;
inline constexpr int kProgramInfo = 1165;

// Splitting and joining tables and sorting their rows.
inline constexpr int kTableNotSortable = 1206;
inline constexpr int kSplitFirstRow = 1207;
inline constexpr int kSplitNotChar = 1208;
inline constexpr int kSplitNotRect = 1209;
inline constexpr int kJoinNotChar = 1210;
inline constexpr int kJoinOtherContent = 1211;

// Office tools.
inline constexpr int kCalculator = 410;
inline constexpr int kCalendar = 700;
inline constexpr int kDocStats = 643;
inline constexpr int kSortDialog = 519;
inline constexpr int kSortKeyPosition = 526;
inline constexpr int kAddonList = 994;
inline constexpr int kAddonName = 996;
inline constexpr int kAddonPath = 997;
inline constexpr int kAddonArguments = 998;
// Bookmarks, cross-references and hypertext links.
inline constexpr int kBookmarkList = 1117;
inline constexpr int kBookmarkName = 1120;
inline constexpr int kRefTargetName = 1183;
inline constexpr int kRefTargetChooser = 1185;
inline constexpr int kRefSettings = 1186;
inline constexpr int kRefNumberKinds = 1189;
inline constexpr int kLinkMissing = 1176;
inline constexpr int kLinkSettings = 1177;
// Mail merge, the record browser and the phone book.
inline constexpr int kMergeDialog = 486;
inline constexpr int kMergeSource = 492;
inline constexpr int kDbfFileName = 494;
inline constexpr int kMergeOutput = 495;
inline constexpr int kMergeSplitFirst = 1084;
inline constexpr int kDbfFind = 392;
inline constexpr int kDbfCondField = 394;
inline constexpr int kDbfCondValue = 395;
inline constexpr int kDbfRoleField = 396;
inline constexpr int kDbfTypedNumber = 397;
inline constexpr int kDbfView = 398;
inline constexpr int kDbfMailMerge = 399;
inline constexpr int kDbfFaxMerge = 400;
inline constexpr int kDbfLoad = 1008;
inline constexpr int kPhoneBookDial = 401;
inline constexpr int kPhoneBookFax = 402;
inline constexpr int kPhoneBookFaxMerge = 404;
inline constexpr int kPhoneBookMailMerge = 408;
inline constexpr int kPhoneNumberField = 409;
// The document finder.
inline constexpr int kFinderLocation = 900;
inline constexpr int kFinderDialog = 902;
inline constexpr int kFinderKind = 908;
inline constexpr int kFinderMethod = 910;
inline constexpr int kFinderDate = 912;
inline constexpr int kFinderDateForm = 914;
inline constexpr int kFinderFiles = 916;
inline constexpr int kFinderText = 917;
inline constexpr int kFoundDocs = 918;
inline constexpr int kFinderDir = 788;
inline constexpr int kIndexStopped = 1194;
inline constexpr int kIndexDeleted = 1195;
// The spelling check.
inline constexpr int kSpellScope = 715;
inline constexpr int kSpellNoLanguage = 1087;
inline constexpr int kSpellPrompt = 737;
inline constexpr int kSpellNewWord = 729;
inline constexpr int kSpellBaseForm = 711;
inline constexpr int kSpellListNewWord = 745;
inline constexpr int kSpellRecheck = 1001;
inline constexpr int kDicLookupMenu = 724;
inline constexpr int kDicLookupWord = 709;

// The spelling dictionaries' lists and quick correction.
inline constexpr int kUserDicList = 748;
inline constexpr int kConfusableList = 1122;
inline constexpr int kConfusableFind = 1125;
inline constexpr int kWordComparison = 1124;
inline constexpr int kSuppDicList = 1126;
inline constexpr int kMarkDicList = 1129;
inline constexpr int kSpellLanguages = 723;
inline constexpr int kSpellOptions = 732;
inline constexpr int kUserDicEdit = 753;
inline constexpr int kUserDicAdd = 754;
inline constexpr int kUserDicFind = 756;
inline constexpr int kUserDicImport = 757;
inline constexpr int kUserDicExport = 759;
inline constexpr int kWordsImported = 3005; // past the pages of the help file
inline constexpr int kMarkSymbol = 1131;
inline constexpr int kMarkFinalSound = 1132;
inline constexpr int kQcorrList = 1133;
inline constexpr int kQcorrFind = 1136;
inline constexpr int kQcorrEntry = 1137;
inline constexpr int kQcorrImport = 1140;
inline constexpr int kQcorrExport = 1142;
inline constexpr int kTextNotFound = 1028;

} // namespace qel::help_topic
