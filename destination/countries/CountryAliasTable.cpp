/*
 * Turns country spellings into the system's country numbers and numbers back into a text. The
 * constant lines are flattened once, at construction, into a list of heap entries that the table
 * owns until it is destroyed. Both lookups walk that list from the front and stop at the first
 * hit, so the order of the lines and of the aliases within them is part of the behaviour. The two
 * directions are not mirror images: many spellings lead to one number, but a number leads back
 * only to the first alias of its line.
 */
#include "destination/countries/CountryAliasTable.h"

#include <initializer_list>

#include "destination/countries/CountryAlias.h"
#include "destination/countries/CountryNameFolding.h"

namespace {

// Source form of one country, read only while the table is being built. Every line also lists its
// own number as text, so "49" finds 49 just as "GERMANY" does; a new line needs that alias too if
// its number is to be found as text.
struct CountryLine {
  // The numbers are the system's own and cannot be taken for dialling codes: 1 is the Czech
  // Republic here and 100 the United States. A line must not use -1, which the search returns for
  // no match.
  std::int16_t number;
  // An initializer_list does not own its elements, it only refers to an array. That array lives as
  // long as the constant table below, but a CountryLine filled inside a function and returned from
  // it would refer to an array that is gone.
  std::initializer_list<const char16_t*> aliases;
};

// One line per country: its number, then its aliases in lookup order, the short text first. Some
// aliases stand twice under one number; they are kept, so that the table can be read against the
// list it came from line by line. Accented letters are single Latin-1 characters; the letters
// beyond Latin-1 are written as their base letters (CountryNameFolding.h), the Russian and Greek
// names in their own alphabets.
const CountryLine kCountryLines[] = {
    {49, {u"D", u"DE", u"DEU", u"49", u"DEUTSCHLAND", u"GERMANY", u"ALLEMAGNE", u"DUITSLAND", u"ALEMANIA", u"GERMANIA", u"TYSKLAND", u"ALEMANHA", u"SAKSA", u"NIEMCY", u"ALMANYA", u"NEMECKO", u"ГЕРМАНИЯ", u"ΓΕΡΜΑΝΙΑ"}},  // Germany
    {32, {u"B", u"BE", u"BEL", u"32", u"BELGIEN", u"BELGIUM", u"BELGIQUE", u"BELGICA", u"BELGIO", u"BÉLGICA", u"BELGIA", u"BELGIË", u"BELGIA", u"BELÇIKA", u"BELGIE"}},  // Belgium
    {45, {u"DK", u"DNK", u"45", u"DÄNEMARK", u"DENMARK", u"DANEMARK", u"DINAMARCA", u"DANIMARCA", u"DANMARK", u"DENEMARKEN", u"TANSKA", u"DANIA", u"DANIMARKA", u"DÁNSKO"}},  // Denmark
    {33, {u"F", u"FR", u"FRA", u"33", u"FRANKREICH", u"FRANCE", u"FRANCIA", u"FRANKRIKE", u"FRANÇA", u"FRANKRIJK", u"RANSKA", u"FRANKRIG", u"FRANCJA", u"FRANSA", u"FRANCIE"}},  // France
    {44, {u"GB", u"GBR", u"44", u"GROßBRITANNIEN", u"BRITANNIEN", u"GREAT BRITAIN", u"BRITAIN", u"ENGLAND", u"SCOTLAND", u"SCHOTTLAND", u"WALES", u"NORD IRLAND", u"NORTHERN IRELAND", u"UK", u"UNITED KINGDOM", u"GRANDE-BRETAGNE", u"GRANDE BRETAGNE", u"GRAN BRETANA", u"GRAN BRETAGNA", u"STORBRITANNIEN", u"GRÁ BRETANHA", u"STORBRITANNIA", u"GROOT BRITTANNIË", u"ISO BRITANNIA", u"GRAN BRETAÑA", u"WIELKA BRYTANIA", u"BÜYÜK BRITANYA", u"VELKÁ BRITÁNIE"}},  // United Kingdom
    {39, {u"I", u"IT", u"ITA", u"39", u"ITALIEN", u"ITALY", u"ITALIA", u"ITALIE", u"ITÁLIA", u"ITALIË", u"WLOCHY", u"ITALYA", u"ITÁLIE"}},  // Italy
    {52, {u"L", u"LU", u"LUX", u"52", u"LUXENBURG", u"LUXEMBURG", u"LUXEMBOURG", u"LUXEMBURGO", u"LUSSEMBURGO", u"LUKSEMBURG", u"LÜKSEMBOURG", u"LUCEMBURSKO"}},  // Luxembourg
    {31, {u"NL", u"NLD", u"31", u"NIEDERLANDE", u"NETHERLANDS", u"HOLLAND", u"LES PAYS-BAS", u"LES PAYS BAS", u"PAYS-BAS", u"PAYS BAS", u"HOLLANDE", u"HOLANDA", u"OLANDA", u"PAESI BASSI", u"PAÍSES BAJOS", u"NEDERLAND", u"ALANKOMAAT", u"HOLANDIA", u"HOLLANDA", u"NIZOZEMÍ"}},  // Netherlands
    {43, {u"A", u"AT", u"AUT", u"43", u"ÖSTERREICH", u"AUSTRIA", u"AUTRICHE", u"ÖSTERRIKE", u"ØSTRIG", u"ITÄVALTA", u"OOSTENRIJK", u"ØSTERRIKE", u"ÁUSTRIA", u"AVUSTURYA", u"RAKOUSKO", u"АВСТРИЯ", u"ΑΥΣΤΡΙΑ"}},  // Austria
    {41, {u"CH", u"CHE", u"41", u"SCHWEIZ", u"SCHWITZERLAND", u"SWITZERLAND", u"SUISSE", u"SUIZA", u"SVIZZERA", u"SVEITSI", u"ZWITSERLAND", u"SVEITS", u"SUÍÇA", u"SZWAJCARIA", u"ISVIÇRE", u"SVÝCARSKO", u"ШВЕЙЦАРИЯ", u"ΕΛΒΕΤΙΑ"}},  // Switzerland
    {62, {u"AD", u"AND", u"62", u"ANDORRA", u"ANDORRE", u"ANDORA"}},  // Andorra
    {93, {u"MC", u"MCO", u"93", u"MONACO", u"MÓNACO", u"MONAKO"}},  // Monaco
    {7, {u"SM", u"SMR", u"7", u"SAN MARINO", u"RSM", u"SAN MARIN", u"SÃO MARINO"}},  // San Marino
    {96, {u"V", u"VA", u"VAT", u"96", u"VATIKANSTADT", u"VATIKAN", u"VATICAN", u"THE CITY OF THE VATICAN", u"CITY OF THE VATICAN", u"VATICAN CITY", u"CITTA DEL VATICANO", u"CITTÀ DEL VATICANO", u"VILLE DU VATICAN", u"CIUDAD DEL VATICANO", u"VATIKANSTATEN", u"VATIKAANI", u"VATICAANSTAD", u"VATIKANBYEN", u"CIDADE DO VATICANO", u"WATYKAN", u"VATIKÁN"}},  // Vatican City
    {75, {u"FL", u"LI", u"LIE", u"75", u"LIECHTENSTEIN", u"LICHTENSTEIN", u"LICHTENSTEJNSKO", u"LIHTENSTAYN", u"ЛИХТЕНШТЕЙН", u"ΛΙΧΤΕΝΣΤΑΙΝ"}},  // Liechtenstein
    {51, {u"P", u"PRT", u"PT", u"51", u"PORTUGAL", u"PORTOGALLO", u"PORTUGALI", u"PORTUGALIA", u"PORTEKIZ", u"PORTUGALSKO"}},  // Portugal
    {34, {u"ES", u"ESP", u"E", u"34", u"SPANIEN", u"SPAIN", u"ESPAGNE", u"ESPAÑA", u"SPAGNA", u"ESPANHA", u"SPANIA", u"SPANJE", u"ESPANJA", u"HISZPANIA", u"ISPANYA", u"SPANELSKO"}},  // Spain
    {58, {u"FIN", u"FI", u"58", u"FINNLAND", u"FINLAND", u"FINLANDE", u"FINLANDIA", u"FINLÂNDIA", u"SUOMI", u"FINLANDIYA", u"FINSKO"}},  // Finland
    {46, {u"SWE", u"SE", u"46", u"SCHWEDEN", u"SWEDEN", u"SUÈDE", u"SUECIA", u"SVEZIA", u"SVERIGE", u"SUÉCIA", u"ZWEDEN", u"RUOTSI", u"SZWECJA", u"ISVEÇ", u"SVÉDSKO"}},  // Sweden
    {47, {u"NOR", u"NO", u"47", u"NORWEGEN", u"NORWAY", u"NORVÈGE", u"NORVEGE", u"NORVEGE", u"NORUEGA", u"NORVEGIA", u"NORGE", u"NOORWEGEN", u"NORJA", u"NORWEGIA", u"NORVEÇ", u"NORSKO"}},  // Norway
    {1, {u"Tschechien", u"CZ", u"CZE", u"1", u"01", u"CZECH REPUBLIC", u"RÉPUBLIQUE TCHÈQUE", u"TCHÉQUIE", u"CZECHIA", u"TSCHECHISCHE REPUBLIK", u"REPÚBLICA CHECA", u"REPUBBLICA CECA", u"TJEKKIET", u"TSEKKI", u"TSJECHIË", u"TSJEKKISKE REPUBLIKK", u"TJECKIEN", u"CZECHY", u"ÇEK CUMHURIYETI", u"CESKÁ REPUBLIKA"}},  // Czech Republic
    {2, {u"Slowakei", u"SK", u"SVK", u"2", u"02", u"SLOVAKIA", u"SLOWAKISCHE REPUBLIK", u"SLOVAQUIE", u"SLOVACCHIA", u"ESLOVAQUIA", u"SLOVAKIET", u"ESLOVAQUIA", u"SLOWAKIJE", u"ESLOVÁQUIA", u"SLOVAKIEN", u"SLOWACJA", u"SLOVAKYA", u"SLOVENSKO"}},  // Slovakia
    {27, {u"ZA", u"SOUTH AFRICA", u"27"}},  // South Africa
    {30, {u"GR", u"GR", u"GRC", u"30", u"GRIECHENLAND", u"GREECE", u"GRECIA", u"GRÈCE", u"GREKLAND", u"GRÆKENLAND", u"KREIKKA", u"GRIEKENLAND", u"HELLAS", u"GRÉCIA", u"GRECJA", u"YUNANISTAN", u"RECKO"}},  // Greece
    {53, {u"IRL", u"IE", u"IRL", u"53", u"IRLAND", u"IRELAND", u"IRLANDA", u"IRLANDE", u"IRLANTI", u"IERLAND", u"IRLANDIA", u"IRLANDA", u"IRSKO"}},  // Ireland
    {36, {u"H", u"HU", u"HUN", u"36", u"UNGARN", u"HUNGARY", u"HUNGRÍA", u"HONGRIE", u"UNGHERIA", u"UNGERN", u"UNKARI", u"HONGARIJE", u"HUNGRIA", u"WEGRY", u"MACARISTAN", u"MADARSKO"}},  // Hungary
    {48, {u"PL", u"PL", u"POL", u"48", u"POLEN", u"POLAND", u"POLONIA", u"POLOGNE", u"PUOLA", u"POLÓNIA", u"POLSKA", u"POLONYA", u"POLSKO"}},  // Poland
    {14, {u"LT", u"LT", u"LTU", u"14", u"LITAUEN", u"LITHUANIA", u"LITUANIA", u"LITUANIE", u"LIETTUA", u"LITOUWEN", u"LITUÂNIA", u"LITWA", u"LITVANYA", u"LITVA"}},  // Lithuania
    {13, {u"LV", u"LV", u"LVA", u"13", u"LETTLAND", u"LATVIA", u"LETONIA", u"LETTONIE", u"LETTONIA", u"LETLAND", u"LETÓNIA", u"LOTWA", u"LETONYA", u"LOTYSSKO"}},  // Latvia
    {85, {u"HR", u"HR", u"HRV", u"85", u"KROATIEN", u"CROATIA", u"CROACIA", u"CROATIE", u"CROAZIA", u"KROATIA", u"KROATIË", u"CROÁCIA", u"CHORWACJA", u"HIRVATISTAN", u"CHORVATSKO"}},  // Croatia
    {87, {u"BIH", u"BA", u"BIH", u"87", u"BOSNIEN-HERZEGOWINA", u"BOSNIA-HERZEGOVINA", u"BOSNIE-HERZÉGOVINE", u"BOSNIA-ERZEGOVINA", u"BOSNIA", u"BOSNIE", u"BOSNIEN", u"BOSNIEN-HERCEGOVINA", u"BOSNIA-HERTSEGOVINA", u"BOSNIË-HERZEGOVINA", u"BÓSNIA-HERZEGOVINA", u"BOSNIA I HERCEGOWINA", u"BOSNA-HERSEK", u"BOSNA-HERZEGOVINA"}},  // Bosnia-Herzegovina
    {86, {u"SLO", u"SI", u"SVN", u"86", u"SLOWENIEN", u"SLOVENIA", u"ESLOVENIA", u"SLOVÉNIE", u"ESLOVENIA", u"SLOVENIË", u"ESLOVÉNIA", u"SLOWENIA", u"SLOVENYA", u"SLOVINSKO", u"SLOVENIEN"}},  // Slovenia
    {59, {u"BG", u"BG", u"BGR", u"59", u"BULGARIEN", u"BULGARIA", u"BULGARIE", u"BULGARIJE", u"BULGÁRIA", u"BULGARISTAN", u"BULHARSKO"}},  // Bulgaria
    {11, {u"EW", u"EE", u"EST", u"11", u"ESTLAND", u"ESTONIA", u"ESTONIE", u"VIRO", u"ESTÓNIA", u"ESTONYA", u"ESTONSKO"}},  // Estonia
    {40, {u"RO", u"ROM", u"ROU", u"40", u"RUMÄNIEN", u"ROMÄNIEN", u"ROMANIA", u"RUMANÍA", u"RUMANIA", u"ROUMANIE", u"RUMÆNIEN", u"ROEMENIË", u"RUMÉNIA", u"RUMUNIA", u"ROMANYA", u"RUMUNSKO"}},  // Romania
    {50, {u"GI", u"GIB", u"GBZ", u"50", u"GIBRALTAR", u"GIBILTERRA", u"CEBELITARIK"}},  // Gibraltar
    {55, {u"AL", u"ALB", u"55", u"ALBANIEN", u"ALBANIA", u"ALBANIË", u"ALBÂNIA", u"ARNAVUTLUK", u"ALBÁNIE"}},  // Albania
    {81, {u"SCG", u"CS", u"81", u"SERBIEN MONTENEGRO", u"MONTÉNÉGRO DE SERBIE", u"SERBIA AND MONTENEGRO", u"MONTENEGRO DI SERBIA", u"SERBIEN OCH MONTENEGRO", u"SERBIEN OG MONTENEGRO", u"SERBIA MONTENEGRO", u"SERBIA JA MONTENEGRO", u"SERVIË EN MONTENEGRO", u"SERBIA I CZARNOGÓRA", u"SERBIA OG MONTENEGRO", u"SERBIA CZARNOGÓRA", u"SIRBISTAN-KARADAG", u"SRBSKO CERNÁ HORA"}},  // Serbia and Montenegro
    {89, {u"MK", u"MKD", u"89", u"MAZEDONIEN", u"MACEDONIA", u"MAKEDONIEN", u"MACEDONIË", u"MACEDÓNIA", u"MAKEDONIA", u"MAKEDONYA", u"MAKEDONIE"}},  // Macedonia
    {90, {u"TR", u"TUR", u"TÜRKEI", u"90", u"TURKEY", u"TURECKO", u"TYRKIET", u"TURQUÍA", u"TURKKI", u"TURQUIE", u"TURCHIA", u"TURKIJE", u"TYRKIA", u"TURQUIA", u"TURKIET", u"TÜRKIYE", u"TURCJA", u"TÜRKIYE", u"TURECKO"}},  // Turkey
    {100, {u"US", u"USA", u"VEREINIGTE STAATEN", u"100", u"UNITED STATES", u"SPOJENÉ STÁTY", u"DE FORENEDE STATER", u"ESTADOS UNIDOS", u"YHDYSVALLAT", u"ETATS-UNIS", u"STATI UNITI", u"VERENIGDE STATEN", u"ESTADOS UNIDOS", u"FÖRENADE STATERNA", u"AMERIKA BIRLESIK DEVLETLERI", u"STANY ZJEDNOCZONE", u"AMERIKA BIRLESIK DEVLETLERI", u"SPOJENÉ STÁTY"}},  // United States
    {200, {u"CA", u"CAN", u"KANADA", u"200", u"CANADA", u"CANADÁ"}},  // Canada
    {10, {u"PR", u"PRI", u"PUERTO RICO", u"10", u"PORTORIKO", u"PORTO RICO", u"PORTORICO", u"PORTO RIKO", u"PORTORIKO"}},  // Puerto Rico
    {102, {u"VI", u"VIR", u"VIRGIN ISLANDS", u"102", u"PANENSKÉ OSTROVY", u"JUNGFERNINSELN", u"ISLAS VÍRGENES", u"NEITSYTSAARET", u"ILES VIERGES", u"ISOLE VERGINI", u"MAAGDENEILANDEN", u"JOMFRUØYENE", u"ILHAS VÌRGENS", u"JUNGFRUÖARNA", u"VIRJIN ADALARÝ", u"JOMFRUØERNE", u"WYSPY DZIEWICZE", u"VIRJIN ADALARÝ", u"PANENSKÉ OSTROVY"}},  // Virgin Islands
    {16, {u"RU", u"16", u"RUS", u"RUSSLAND", u"RUSSIA", u"RUSKO", u"RUSIA", u"RUSSIE", u"RUSLAND", u"RÚSSIA", u"VENÄJÄ", u"RYSSLAND", u"ROSJA", u"RUSYA"}},  // Russia
    {210, {u"AUS", u"210", u"AU", u"AUSTRALIEN", u"AUSTRALIA", u"AUSTRÁLIE", u"AUSTRALIE", u"AUSTRALIË", u"AUSTRÁLIA", u"AVUSTRALYA"}},  // Australia
    {211, {u"HKG", u"211", u"HK", u"HONGKONG", u"HONG KONG"}},  // Hong Kong
    {212, {u"TWN", u"212", u"TW", u"TAIWAN", u"TCHAJWAN", u"TAÏWAN", u"TAJWAN", u"TAYVAN"}},  // Taiwan
    {201, {u"MEX", u"201", u"MX", u"MEXICO", u"MEXIKO", u"MEXIQUE", u"MEKSIKO", u"MESSICO", u"MEKSYK", u"MÉXICO", u"MEKSIKA"}},  // Mexico
    {65, {u"SGP", u"65", u"SG", u"SINGAPORE", u"SINGAPUR", u"SINGAPOUR", u"SINGAPOR", u"SINGAPURA"}},  // Singapore
    {213, {u"QAT", u"213", u"QA", u"QATAR", u"KATAR"}},  // Qatar
    {60, {u"MYS", u"60", u"MY", u"MALAYSIA", u"MALAJSIE", u"MALAISIE", u"MALESIA", u"MALEZJA", u"MALASIA", u"MALEISIË", u"MALÁSIA", u"MALEZYA"}},  // Malaysia
    {214, {u"SAU", u"214", u"SA", u"SAUDI ARABIA", u"SAUDSKÁ ARÁBIE", u"ARABIE SAOUDITE", u"SAUDI-ARABIA", u"ARABIA SAUDITA", u"SAUDIARABIEN", u"ARABIA SAUDYJSKA", u"SAUDI-ARABIEN", u"ARABIA SAUDÍ", u"SAUDI-ARABIË", u"ARÁBIA SAUDITA", u"SUUDI ARABISTAN"}},  // Saudi Arabia
    {215, {u"BHR", u"215", u"BH", u"BAHRAIN", u"BAHRAJN", u"BAHRAYN", u"BAHRÁIN", u"BAHREIN", u"BARÉM", u"BAHREYN"}},  // Bahrain
    {216, {u"OMN", u"216", u"OM", u"OMAN", u"OMÁN", u"OMÃ", u"Umman"}},  // Oman
    {217, {u"ARE", u"217", u"AE", u"UNITED ARAB EMIRATES", u"SPOJENÉ ARABSKÉ EMIRÁTY", u"EMIRATS ARABES RÉUNIS", u"ARABIEMIIRIKUNTIEN LIITTO", u"EMIRATI ARABI UNITI", u"FORENTE ARABISKE EMIRATER", u"FÖRENADE ARABISKA EMIRATEN", u"ZJEDNOCZONE EMIRATY ARABSKIE", u"FORENEDE ARABISKE EMIRATER", u"EMIRATOS ÁRABES UNIDOS", u"VERENIGDE ARABISCHE EMIRATEN", u"EMIRATOS ÁRABES UNIDOS", u"BIRLESIK ARAP EMIRLIKLERI", u"VEREINIGTE ARABISCHE EMIRATE"}},  // United Arab Emirates
    {218, {u"KWT", u"218", u"KW", u"KUWAIT", u"KUVAJT", u"KOWEÏT", u"KUWEJT", u"KOEWEIT", u"KUVEYT"}},  // Kuwait
    {202, {u"BRA", u"202", u"BR", u"BRAZIL", u"BRAZÍLIE", u"BRÉSIL", u"BRASILIA", u"BRASILE", u"BRASIL", u"BRASILIEN", u"BRAZYLIA", u"BRAZILIË", u"BREZILYA"}},  // Brazil
};

}  // namespace

// Lays the lines end to end in one flat list, top to bottom. Germany's 18 aliases take indexes 0
// to 17, Belgium's 15 take 18 to 32, and Denmark starts at 33 with "DK". Repeated aliases get an
// entry each, which costs a little memory but changes no result, because both repeats carry the
// same number.
CountryAliasTable::CountryAliasTable() {
  for (const CountryLine& line : kCountryLines) {
    // Each alias is stored as listed, without folding, so "Tschechien" keeps its small letters
    // beside the capitals of its neighbours. The entries are created with new and must be deleted
    // by the destructor, since the list holds plain pointers.
    for (const char16_t* alias : line.aliases) entries_.Add(new CountryAlias(line.number, String(kEncodingWide, alias)));
  }
}

CountryAliasTable::~CountryAliasTable() {
  // The cast gives delete the entry's type, so that the destructor of CountryAlias runs and its
  // text is released with it.
  for (int i = 0; i < entries_.GetSize(); ++i) delete static_cast<CountryAlias*>(entries_[i]);
  // After the loop the list still holds pointers to deleted entries; emptying it drops them before
  // the list itself is destroyed.
  entries_.SetSize(0);
}

// Returns the number of the first entry that matches. "AUSTRIA" passes over the entries of the
// countries listed before it and returns 43 from Austria's line. If one alias stood under two
// countries, the upper line would win and the lower one could never be reached by it, so a new
// alias should be checked against the whole table and not just its own line.
int CountryAliasTable::FindCountry(const String& alias) const {
  // Narrow text is read in the active code page, the one the skin's texts are written in.
  const String wide(kEncodingWide, alias);
  // The asked text was converted once, ahead of the loop, so that each step only compares two
  // UTF-16 texts.
  for (int i = 0; i < entries_.GetSize(); ++i) {
    const CountryAlias& entry = GetAt(i);
    // Plain equality would accept only the table's exact spelling, and the table writes some names
    // with base letters, such as "WLOCHY" with a plain L. SameCountryName therefore decides what
    // counts as equal, and a change to it affects every alias at once.
    if (SameCountryName(wide.GetWide(), entry.Alias.GetWide())) return entry.CountryNumber;
  }
  // No line carries -1, so it cannot be confused with a country. A caller that passes it on to
  // GetCountryName gets the empty text.
  return -1;
}

// Returns the first alias listed for the number, which is often a short code and not a full name:
// 49 gives "D", 46 gives "SWE", but 1 gives "Tschechien". Moving another alias to the front of a
// line therefore changes this result, while the number found for that country's spellings stays
// the same.
String CountryAliasTable::GetCountryName(std::int16_t countryNumber) const {
  for (int i = 0; i < entries_.GetSize(); ++i) {
    const CountryAlias& entry = GetAt(i);
    // The text is returned by value, so the caller holds no reference to an entry that the table
    // will delete.
    if (entry.CountryNumber == countryNumber) return entry.Alias;
  }
  // An unknown number is no error: the result is empty but wide, in the same encoding as the
  // aliases, so callers can treat both outcomes alike.
  return String::StringEmpty(kEncodingWide);
}
