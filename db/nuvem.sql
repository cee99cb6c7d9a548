-- Cloud table shared by all shops of a reseller (MySQL 5.7+ / MariaDB 10.3+).
-- The seventeen IBS/CBS columns are not here: the program adds the ones a table lacks.
-- The two rates are text in the shop's form, with a decimal comma ("7,6").

CREATE TABLE IF NOT EXISTS tributos (
    id                   INT NOT NULL AUTO_INCREMENT,
    cnpjrevenda          VARCHAR(80) NOT NULL,
    simples              VARCHAR(4) NOT NULL,
    descricao            VARCHAR(600) NULL,
    codbarra             VARCHAR(80) NOT NULL,
    taxaicms_iss_contrib VARCHAR(40) NULL,
    taxaicms_iss_fce_nfe VARCHAR(40) NULL,
    cstnfe               VARCHAR(40) NULL,
    csosnnfe             VARCHAR(40) NULL,
    cstcfe               VARCHAR(40) NULL,
    csosncfe             VARCHAR(40) NULL,
    ncm                  VARCHAR(40) NULL,
    cest                 VARCHAR(40) NULL,
    perccofins           VARCHAR(40) NULL,
    percpis              VARCHAR(40) NULL,
    cstcofins            VARCHAR(40) NULL,
    cstpis               VARCHAR(40) NULL,
    cfopecf              VARCHAR(40) NULL,
    cfopnf               VARCHAR(40) NULL,
    PRIMARY KEY (id),
    -- The upload's insert-or-update relies on this key.
    UNIQUE KEY uk_tributos_revenda (cnpjrevenda, simples, codbarra)
) ENGINE = InnoDB DEFAULT CHARSET = utf8mb4 COLLATE = utf8mb4_unicode_ci;
