#pragma once

#include "api/HTTPMethodType.h"
#include "api/QueryEncoding.h"
#include "api/TwitterPage.h"
#include "api/TwitterURL.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace nuvra::api {

// One operation of the service's API, as a row of a table: method, path template, base, how its
// parameters travel and how its reply is handed over. `{name}` in the path is replaced by the path
// argument of that name, which must be a decimal identifier.
struct Endpoint {
    enum class Body { query, form, multipart, json };
    enum class Result { json, cursorPage, searchResults };

    HTTPMethodType method;
    const char* pathTemplate;
    Body body = Body::form;
    Result result = Result::json;
    const char* itemsKey = nullptr; // cursor pages: the member holding the items
    TwitterURL base = TwitterURL::api;

    // The path with its arguments put in; absent when an argument is missing or not a decimal number.
    std::optional<QString> path(const QMap<QString, QString>& arguments) const;
};

// Builds an operation's parameters: constants, required values, optional values only when given,
// identifier lists joined with ",", and a timeline page.
class ParameterBuilder {
public:
    ParameterBuilder& set(const QString& key, const QVariant& value) {
        parameters_.insert(key, value);
        return *this;
    }
    template <typename T>
    ParameterBuilder& given(const QString& key, const std::optional<T>& value) {
        if (value)
            parameters_.insert(key, QVariant::fromValue(*value));
        return *this;
    }
    ParameterBuilder& ids(const QString& key, const QStringList& ids) { return set(key, ids.join(QLatin1Char(','))); }
    ParameterBuilder& page(const std::optional<TwitterPage>& page) {
        TwitterPage::addParameters(page, parameters_);
        return *this;
    }
    Parameters build() const { return parameters_; }

private:
    Parameters parameters_;
};

bool isDecimalIdentifier(const QString& text);

} // namespace nuvra::api
