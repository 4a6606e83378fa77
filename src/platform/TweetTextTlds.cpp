#include "platform/TweetTextTlds.h"

#include <QChar>
#include <QString>
#include <algorithm>

#include <string_view>
#include <unordered_set>

namespace platform {

namespace {

// The top-level domains the service's text rules recognise, as the service publishes them
// (country-code and generic lists), separated by spaces.
constexpr const char16_t* kCountryTlds =
    u"한국 香港 澳門 新加坡 台灣 台湾 中國 中国 გე ไทย ලංකා ഭാരതം ಭಾರತ భారత్ சிங்கப்பூர் இலங்கை இந்தியா ଭାରତ ભારત ਭਾਰਤ "
    u"ভাৰত ভারত বাংলা भारोत भारतम् भारत ڀارت پاکستان موريتانيا مليسيا مصر قطر فلسطين عمان عراق سورية "
    u"سودان تونس بھارت بارت ایران امارات المغرب السعودية الجزائر الاردن հայ қаз укр срб рф мон мкд ею "
    u"бел бг ελ zw zm za yt ye ws wf vu vn vi vg ve vc va uz uy us um uk ug ua tz tw tv tt tr tp to tn "
    u"tm tl tk tj th tg tf td tc sz sy sx sv su st ss sr so sn sm sl sk sj si sh sg se sd sc sb sa rw "
    u"ru rs ro re qa py pw pt ps pr pn pm pl pk ph pg pf pe pa om nz nu nr np no nl ni ng nf ne nc na "
    u"mz my mx mw mv mu mt ms mr mq mp mo mn mm ml mk mh mg mf me md mc ma ly lv lu lt ls lr lk li lc "
    u"lb la kz ky kw kr kp kn km ki kh kg ke jp jo jm je it is ir iq io in im il ie id hu ht hr hn hm "
    u"hk gy gw gu gt gs gr gq gp gn gm gl gi gh gg gf ge gd gb ga fr fo fm fk fj fi eu et es er eh eg "
    u"ee ec dz do dm dk dj de cz cy cx cw cv cu cr co cn cm cl ck ci ch cg cf cd cc ca bz by bw bv bt "
    u"bs br bq bo bn bm bl bj bi bh bg bf be bd bb ba az ax aw au at as ar aq ao an am al ai ag af ae "
    u"ad ac ";

constexpr const char16_t* kGenericTlds =
    u"삼성 닷컴 닷넷 香格里拉 餐厅 食品 飞利浦 電訊盈科 集团 通販 购物 谷歌 诺基亚 联通 网络 网站 网店 网址 组织机构 移动 珠宝 点看 游戏 淡马锡 机构 書籍 时尚 新闻 政府 "
    u"政务 手表 手机 我爱你 慈善 微博 广东 工行 家電 娱乐 天主教 大拿 大众汽车 在线 嘉里大酒店 嘉里 商标 商店 商城 公益 公司 八卦 健康 信息 佛山 企业 中文网 中信 世界 "
    u"ポイント ファッション セール ストア コム グーグル クラウド みんな คอม संगठन नेट कॉम همراه موقع موبايلي كوم كاثوليك عرب شبكة "
    u"بيتك بازار العليان ارامكو اتصالات ابوظبي קום сайт рус орг онлайн москва ком католик дети zuerich "
    u"zone zippo zip zero zara zappos yun youtube you yokohama yoga yodobashi yandex yamaxun yahoo "
    u"yachts xyz xxx xperia xin xihuan xfinity xerox xbox wtf wtc wow world works work woodside "
    u"wolterskluwer wme winners wine windows win williamhill wiki wien whoswho weir weibo wedding wed "
    u"website weber webcam weatherchannel weather watches watch warman wanggou wang walter walmart "
    u"wales vuelos voyage voto voting vote volvo volkswagen vodka vlaanderen vivo viva vistaprint "
    u"vista vision visa virgin vip vin villas viking vig video viajes vet versicherung "
    u"vermögensberatung vermögensberater verisign ventures vegas vanguard vana vacations ups uol uno "
    u"university unicom uconnect ubs ubank tvs tushu tunes tui tube trv trust travelersinsurance "
    u"travelers travelchannel travel training trading trade toys toyota town tours total toshiba toray "
    u"top tools tokyo today tmall tkmaxx tjx tjmaxx tirol tires tips tiffany tienda tickets tiaa "
    u"theatre theater thd teva tennis temasek telefonica telecity tel technology tech team tdk tci "
    u"taxi tax tattoo tatar tatamotors target taobao talk taipei tab systems symantec sydney swiss "
    u"swiftcover swatch suzuki surgery surf support supply supplies sucks style study studio stream "
    u"store storage stockholm stcgroup stc statoil statefarm statebank starhub star staples stada srt "
    u"srl spreadbetting spot spiegel space soy sony song solutions solar sohu software softbank social "
    u"soccer sncf smile smart sling skype sky skin ski site singles sina silk shriram showtime show "
    u"shouji shopping shop shoes shiksha shia shell shaw sharp shangrila sfr sexy sex sew seven ses "
    u"services sener select seek security secure seat search scot scor scjohnson science schwarz "
    u"schule school scholarships schmidt schaeffler scb sca sbs sbi saxo save sas sarl sapo sap sanofi "
    u"sandvikcoromant sandvik samsung samsclub salon sale sakura safety safe saarland ryukyu rwe run "
    u"ruhr rugby rsvp room rogers rodeo rocks rocher rmit rip rio ril rightathome ricoh richardli rich "
    u"rexroth reviews review restaurant rest republican report repair rentals rent ren reliance reit "
    u"reisen reise rehab redumbrella redstone red recipes realty realtor realestate read raid radio "
    u"racing qvc quest quebec qpon pwc pub prudential pru protection property properties promo "
    u"progressive prof productions prod pro prime press praxi pramerica post porn politie poker pohl "
    u"pnc plus plumbing playstation play place pizza pioneer pink ping pin pid pictures pictet pics "
    u"piaget physio photos photography photo phone philips phd pharmacy pfizer pet pccw pay passagens "
    u"party parts partners pars paris panerai panasonic pamperedchef page ovh ott otsuka osaka origins "
    u"orientexpress organic org orange oracle open ooo onyourside online onl ong one omega ollo "
    u"oldnavy olayangroup olayan okinawa office off observer obi nyc ntt nrw nra nowtv nowruz now "
    u"norton northwesternmutual nokia nissay nissan ninja nikon nike nico nhk ngo nfl nexus nextdirect "
    u"next news newholland new neustar network netflix netbank net nec nba navy natura nationwide name "
    u"nagoya nadex nab mutuelle mutual museum mtr mtpc mtn msd movistar movie mov motorcycles moto "
    u"moscow mortgage mormon mopar montblanc monster money monash mom moi moe moda mobily mobile mobi "
    u"mma mls mlb mitsubishi mit mint mini mil microsoft miami metlife merckmsd meo menu men memorial "
    u"meme melbourne meet media med mckinsey mcdonalds mcd mba mattel maserati marshalls marriott "
    u"markets marketing market map mango management man makeup maison maif madrid macys luxury luxe "
    u"lupin lundbeck ltda ltd lplfinancial lpl love lotto lotte london lol loft locus locker loans "
    u"loan lixil living live lipsy link linde lincoln limo limited lilly like lighting lifestyle "
    u"lifeinsurance life lidl liaison lgbt lexus lego legal lefrak leclerc lease lds lawyer law "
    u"latrobe latino lat lasalle lanxess landrover land lancome lancia lancaster lamer lamborghini "
    u"ladbrokes lacaixa kyoto kuokgroup kred krd kpn kpmg kosher komatsu koeln kiwi kitchen kindle "
    u"kinder kim kia kfh kerryproperties kerrylogistics kerryhotels kddi kaufen juniper juegos jprs "
    u"jpmorgan joy jot joburg jobs jnj jmp jll jlc jio jewelry jetzt jeep jcp jcb java jaguar iwc "
    u"iveco itv itau istanbul ist ismaili iselect irish ipiranga investments intuit international "
    u"intel int insure insurance institute ink ing info infiniti industries immobilien immo imdb "
    u"imamat ikano iinet ifm ieee icu ice icbc ibm hyundai hyatt hughes htc hsbc how house hotmail "
    u"hotels hoteles hot hosting host hospital horse honeywell honda homesense homes homegoods "
    u"homedepot holiday holdings hockey hkt hiv hitachi hisamitsu hiphop hgtv hermes here helsinki "
    u"help healthcare health hdfcbank hdfc hbo haus hangout hamburg hair guru guitars guide guge gucci "
    u"guardian group grocery gripe green gratis graphics grainger gov got gop google goog goodyear "
    u"goodhands goo golf goldpoint gold godaddy gmx gmo gmbh gmail globo global gle glass glade giving "
    u"gives gifts gift ggee george genting gent gea gdn gbiz garden gap games game gallup gallo "
    u"gallery gal fyi futbol furniture fund fun fujixerox fujitsu ftr frontier frontdoor frogans frl "
    u"fresenius free fox foundation forum forsale forex ford football foodnetwork food foo fly "
    u"flsmidth flowers florist flir flights flickr fitness fit fishing fish firmdale firestone fire "
    u"financial finance final film fido fidelity fiat ferrero ferrari feedback fedex fast fashion "
    u"farmers farm fans fan family faith fairwinds fail fage extraspace express exposed expert "
    u"exchange everbank events eus eurovision etisalat esurance estate esq erni ericsson equipment "
    u"epson epost enterprises engineering engineer energy emerck email education edu edeka eco eat "
    u"earth dvr dvag durban dupont duns dunlop duck dubai dtv drive download dot doosan domains doha "
    u"dog dodge doctor docs dnp diy dish discover discount directory direct digital diet diamonds dhl "
    u"dev design desi dentist dental democrat delta deloitte dell delivery degree deals dealer deal "
    u"dds dclk day datsun dating date data dance dad dabur cyou cymru cuisinella csc cruises cruise "
    u"crs crown cricket creditunion creditcard credit courses coupons coupon country corsica coop cool "
    u"cookingchannel cooking contractors contact consulting construction condos comsec computer "
    u"compare company community commbank comcast com cologne college coffee codes coach clubmed club "
    u"cloud clothing clinique clinic click cleaning claims cityeats city citic citi citadel cisco "
    u"circle cipriani church chrysler chrome christmas chloe chintai cheap chat chase channel chanel "
    u"cfd cfa cern ceo center ceb cbs cbre cbn cba catholic catering cat casino cash caseih case casa "
    u"cartier cars careers career care cards caravan car capitalone capital capetown canon "
    u"cancerresearch camp camera cam calvinklein call cal cafe cab bzh buzz buy business builders "
    u"build bugatti budapest brussels brother broker broadway bridgestone bradesco box boutique bot "
    u"boston bostik bosch boots booking book boo bond bom bofa boehringer boats bnpparibas bnl bmw bms "
    u"blue bloomberg blog blockbuster blanco blackfriday black biz bio bingo bing bike bid bible "
    u"bharti bet bestbuy best berlin bentley beer beauty beats bcn bcg bbva bbt bbc bayern bauhaus "
    u"basketball baseball bargains barefoot barclays barclaycard barcelona bar bank band "
    u"bananarepublic banamex baidu baby azure axa aws avianca autos auto author auspost audio audible "
    u"audi auction attorney athleta associates asia asda arte art arpa army archi aramco arab "
    u"aquarelle apple app apartments aol anz anquan android analytics amsterdam amica amfam amex "
    u"americanfamily americanexpress alstom alsace ally allstate allfinanz alipay alibaba alfaromeo "
    u"akdn airtel airforce airbus aigo aig agency agakhan africa afl afamilycompany aetna aero aeg "
    u"adult ads adac actor active aco accountants accountant accenture academy abudhabi abogado able "
    u"abc abbvie abbott abb abarth aarp aaa onion ";

struct TldTable {
    std::unordered_set<std::u16string_view> names;
    qsizetype longest = 0;

    void add(const char16_t* list) {
        std::u16string_view all(list);
        qsizetype start = 0;
        while (start < qsizetype(all.size())) {
            qsizetype space = qsizetype(all.find(u' ', start));
            if (space < 0) space = qsizetype(all.size());
            if (space > start) {
                names.insert(all.substr(start, space - start));
                longest = std::max(longest, space - start);
            }
            start = space + 1;
        }
    }
};

const TldTable& table() {
    static const TldTable tlds = [] {
        TldTable t;
        t.add(kCountryTlds);
        t.add(kGenericTlds);
        return t;
    }();
    return tlds;
}

}  // namespace

bool TweetTextTlds::contains(QStringView name) {
    const TldTable& t = table();
    if (name.isEmpty() || name.size() > t.longest) return false;
    char16_t lower[64];
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        lower[i] = (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c < 0x80 ? c : QChar::toLower(c);
    }
    return t.names.count(std::u16string_view(lower, size_t(name.size()))) > 0;
}

qsizetype TweetTextTlds::longestLength() {
    return table().longest;
}

}  // namespace platform
