-- What the ICMS/IPI apportionment run stores for the reversal of credit proportional to
-- benefited outflows: the document lines it classified, its calculation memory per
-- company and month, and the average it uses.

CREATE SEQUENCE brexo_fis.apuracao_icms_seq;

-- Document lines classified by the run. tipo: 0 booked input ICMS, 1 ICMS on purchase
-- returns, 2 benefited outflows, 3 outflows without return. ano/mes: the month whose run
-- classified the line (normally the month of data_saida_entrada). Each line fills the
-- amount of its kind: escriturado, devolucao, consumo_proprio (benefited outflows) or
-- faturamento (outflows without return).
CREATE TABLE brexo_fis.estorno_cred_prop_sai_benef (
    id_estorno_cred_prop_sai_benef numeric(12) PRIMARY KEY
                                   DEFAULT nextval('brexo_fis.apuracao_icms_seq'),
    codigo_empresa                 numeric(6) NOT NULL,
    ano                            numeric(4) NOT NULL,
    mes                            varchar(2) NOT NULL
                                   CHECK (mes IN ('01', '02', '03', '04', '05', '06',
                                                  '07', '08', '09', '10', '11', '12')),
    tipo                           numeric(1),
    id_nota_fiscal                 numeric(12),
    documento                      numeric(9),
    especie                        varchar(5),
    serie                          varchar(3),
    data_emissao                   timestamp(0),
    data_saida_entrada             timestamp(0),
    categoria                      numeric(6),
    sequencial_categoria_pedido    numeric(10),
    descricao_categoria_pedido     varchar(60),
    codigo_material                numeric(10),
    codigo_produto                 numeric(10),
    descricao                      varchar(120),
    cst_icms                       varchar(3),
    cfop                           numeric(4),
    valor_contabil                 numeric(15, 2),
    base_calculo_icms              numeric(15, 2),
    aliquota_icms                  numeric(5, 2),
    aliquota_reducao_icms          numeric(7, 4),
    valor_icms                     numeric(15, 2),
    escriturado                    numeric(15, 2),
    devolucao                      numeric(15, 2),
    consumo_proprio                numeric(15, 2),
    faturamento                    numeric(15, 2)
);
CREATE INDEX estorno_cred_prop_mes_idx
    ON brexo_fis.estorno_cred_prop_sai_benef (codigo_empresa, ano, mes);

-- The run's figures per company and month. fator is stored as a percentage (12.5 means
-- 12.5 %): estorno = ROUND(credito * fator / 100, 2), the whole credit when fator is 0.
CREATE TABLE brexo_fis.memoria_calc_imposto_estornar (
    id_memoria_calc_imposto_estornar numeric(12) PRIMARY KEY
                                     DEFAULT nextval('brexo_fis.apuracao_icms_seq'),
    codigo_empresa                   numeric(6) NOT NULL,
    ano                              numeric(4) NOT NULL,
    mes                              varchar(2) NOT NULL
                                     CHECK (mes IN ('01', '02', '03', '04', '05', '06',
                                                    '07', '08', '09', '10', '11', '12')),
    saidas_beneficiadas              numeric(15, 2),
    media_saidas_beneficiadas        numeric(15, 3),
    saidas_sem_retorno               numeric(15, 2),
    media_saidas_sem_retorno         numeric(15, 3),
    escriturado                      numeric(15, 2),
    devolucao                        numeric(15, 2),
    credito                          numeric(15, 2),
    fator                            numeric(12, 6),
    estorno                          numeric(15, 2),
    credito_apropriado               numeric(15, 2),
    data_apuracao                    timestamp(0) NOT NULL DEFAULT LOCALTIMESTAMP(0)
);
CREATE INDEX memoria_calc_imposto_estornar_idx
    ON brexo_fis.memoria_calc_imposto_estornar (codigo_empresa, ano, mes);

-- The run's average of a month's outflows: the month's amount together with the amounts
-- of the same kind stored for the company in the eleven months before (a moving average
-- over the months that have figures; two stored rows of one month count as one month,
-- summed). p_tipo 'B' averages benefited outflows, 'R' outflows without return. Null
-- amount, null average.
CREATE OR REPLACE FUNCTION brexo_fis.media_creditos_proporcional(
    p_codigo_empresa numeric, p_ano numeric, p_mes text, p_valor numeric, p_tipo text)
RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_mes   integer;
    v_soma  numeric;
    v_meses integer;
BEGIN
    IF p_tipo IS NULL OR p_tipo NOT IN ('B', 'R') THEN
        RAISE EXCEPTION 'Tipo de média inválido: %', COALESCE(p_tipo, '(nulo)')
            USING ERRCODE = '22023';
    END IF;
    IF p_valor IS NULL THEN
        RETURN NULL;
    END IF;
    v_mes := p_ano::integer * 12 + p_mes::integer;
    SELECT COALESCE(sum(valor), 0), count(valor)
      INTO v_soma, v_meses
      FROM (SELECT sum(CASE p_tipo WHEN 'B' THEN m.saidas_beneficiadas
                                   ELSE m.saidas_sem_retorno END) AS valor
              FROM brexo_fis.memoria_calc_imposto_estornar m
             WHERE m.codigo_empresa = p_codigo_empresa
               AND m.ano BETWEEN p_ano - 1 AND p_ano
               AND m.ano * 12 + m.mes::integer BETWEEN v_mes - 11 AND v_mes - 1
             GROUP BY m.ano, m.mes) anteriores;
    RETURN (p_valor + v_soma) / (1 + v_meses);
END
$$;
